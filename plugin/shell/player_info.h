// The plug-in's exports and the state that start-up leaves for the commands.
//
// StartBorvinProc binds the host services, loads the settings, registers the
// commands and the download receiver, adds the player submenu to the host
// menu and replaces the host main window's procedure, which refills the
// submenu for the current game on every right-button release.
#pragma once

#include <string>

#include "host/plugcommon.h"

#ifdef _WIN32
#define PLUGIN_EXPORT  // exported by name through player_info.def
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Starts the plug-in with the host's resolver. Without host service 10014 the
// plug-in stays inert: nothing is registered and nothing is changed. A second
// call while started does nothing.
PLUGIN_EXPORT void WINAPI StartBorvinProc(THostResolver resolver);

// Puts the host main window's previous procedure back (when the plug-in's is
// still the one installed), so that it never runs after the library is
// unloaded, and forgets the start-up state. The host services stay bound; the
// items in the host menu and the registered commands stay with the host.
PLUGIN_EXPORT void WINAPI StopBorvinProc();
}

// Owner window for shell and file dialogs (host service 10001 with 1).
HWND plugin_owner_window();

// Opens `address` with the shell's "open" (the user's browser for a web
// address), owned by plugin_owner_window(). A failure is not reported.
void open_in_browser(const std::string& address);

// Id of the download receiver registered with host service 10009, for host
// service 79.
WORD download_receiver_id();

// The player submenu (null before start-up).
HMENU plugin_submenu();
