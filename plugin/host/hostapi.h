// The host service table: one pointer per host service the plug-in uses,
// asked of the host's resolver once at start-up and kept for the life of the
// library. Results of host services are used without checks; only the
// tag-writing service decides whether the plug-in starts at all.
#pragma once

#include "host/plugcommon.h"

struct host_services {
  // Asked for first, in this order.
  THostHandle host_handle = nullptr;                 // 10001
  THostValue appearance = nullptr;                   // 10002
  THostValue object = nullptr;                       // 10005
  TRegisterCommand register_command = nullptr;       // 10004
  TRegisterCommandEx register_command_ex = nullptr;  // 10007
  TSetTag set_tag = nullptr;                         // 10014
  // Asked for only when set_tag exists, in this order.
  TMessageWindow message_window = nullptr;        // 94
  TMessageLine message_line = nullptr;            // 10012
  TFetchUrl fetch_url = nullptr;                  // 79
  TRegisterReceiver register_receiver = nullptr;  // 10009
  TModalWindow modal_window = nullptr;            // 37
  TDefaultHandling default_handling = nullptr;    // 38
  TRegisterButton register_button = nullptr;      // 10011
  THostPaint host_paint = nullptr;                // 39
  TCreateCheckBox create_check_box = nullptr;     // 40
  TTagsChanged tags_changed = nullptr;            // 52
};

// The table; empty until bind_start_services runs.
extern host_services host;

// Asks the resolver for 10001, 10002, 10005, 10004, 10007 and 10014, in this
// order, and stores them. True when 10014 exists (the plug-in may start).
bool bind_start_services(THostResolver resolver);

// Asks the resolver for 94, 10012, 79, 10009, 37, 38, 10011, 39, 40 and 52,
// in this order, and stores them.
void bind_other_services(THostResolver resolver);

// Forgets every service (the library is being stopped).
void unbind_services();

// Address of host object n (host service 10005). Fetch it again for every
// command, window step or menu refill; the host may move its data between.
void* host_object(INT n);

// Typed views of the host objects that are plain cells.
inline int32_t* host_int_object(INT n) {
  return static_cast<int32_t*>(host_object(n));
}

// Appearance value n (an APV_ number) as the type the host keeps it in.
template <class T>
const T* host_appearance(INT n) {
  return static_cast<const T*>(host.appearance(n));
}

// Whether the host takes the mouse now (host object 8 non-zero): plug-in
// windows then pass mouse messages on to the host's default handling.
bool host_takes_mouse();

// The host main window's handle (host object 45: a reference to the form
// object, whose field at byte offset 32 is the handle).
HWND host_main_window();
