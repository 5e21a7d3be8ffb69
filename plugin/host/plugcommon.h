// Types shared by the plug-in and the Borvin host: the host service numbers
// and signatures, the host records (game table, buttons, check boxes) and
// the dynamic-array convention. In the 32-bit build every layout the host
// relies on is checked below.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A UTF-16 string literal on every target: WCHAR is wchar_t on Windows and
// char16_t elsewhere.
#ifdef _WIN32
#define U16(s) L##s
#else
#define U16(s) u##s
#endif

// UTF-16 text of the plug-in and the host.
using wstr = std::basic_string<WCHAR>;
using wstr_view = std::basic_string_view<WCHAR>;

// ---- host service numbers ---------------------------------------------------
enum : INT {
  SVC_HOST_HANDLE = 10001,    // (n) 1: owner window, 9: the menu holding command 57
  SVC_APPEARANCE = 10002,     // (n) address of an appearance value
  SVC_COMMAND = 10004,        // (record, procedure) command id
  SVC_HOST_OBJECT = 10005,    // (n) address of host object n
  SVC_COMMAND_EX = 10007,     // (record, 7, procedure) command id
  SVC_RECEIVER = 10009,       // (name, receiver) receiver id
  SVC_BUTTON = 10011,         // (TButInf, caption)
  SVC_MESSAGE_LINE = 10012,   // (host object 98, line or null)
  SVC_SET_TAG = 10014,        // (game row, tag name, value)
  SVC_MODAL_WINDOW = 37,      // caption, 0, 0, width, height, parent, wndproc, paintproc
  SVC_DEFAULT_HANDLING = 38,  // (window, message, wparam, lparam)
  SVC_HOST_PAINT = 39,        // (window, device context)
  SVC_CHECK_BOX = 40,         // (TCheckInf, x, y, parent)
  SVC_TAGS_CHANGED = 52,      // (0)
  SVC_FETCH_URL = 79,         // (url, receiver id)
  SVC_MESSAGE_WINDOW = 94,    // (window, title, -1, failure flag)
};

// ---- host object numbers -----------------------------------------------------
enum : INT {
  OBJ_MOUSE_PASS = 8,         // BYTE: while non-zero, plug-in windows pass mouse messages on
  OBJ_RESULT_CELL = 14,       // INT32: result of the open plug-in window
  OBJ_BUTTON_TEMPLATES = 15,  // BYTE[]: TButInf templates at offsets 360 and 400
  OBJ_CURRENT_GAME = 42,      // INT32: current game number
  OBJ_MAIN_WINDOW = 45,       // THostMainForm**: the host main window object
  OBJ_GAME_MAP = 60,          // INT32*: dynamic array game number -> game row
  OBJ_SCREEN_X = 96,          // INT32
  OBJ_SCREEN_Y = 97,          // INT32
  OBJ_MESSAGE_LINES = 98,     // opaque message line list
  OBJ_GAME_TABLE = 102,       // TGameRec*: dynamic array of game records
};

// ---- host appearance values (service 10002) ---------------------------------------
enum : INT {
  APV_HIGHLIGHT_BACK = 18,    // COLORREF: background of the selected row
  APV_HIGHLIGHT_TEXT = 19,    // COLORREF: text of the selected row
  APV_TOP_INSET = 20,         // INT: room above a window's content
  APV_BOTTOM_INSET = 21,      // INT: room below it
  APV_LEFT_INSET = 22,        // INT: room left of it
  APV_RIGHT_INSET = 23,       // INT: room right of it
  APV_CHECK_HEIGHT = 32,      // INT: height of a host check box
  APV_CHECK_WIDTH = 33,       // INT: width of a host check box
  APV_TEXT_FONT = 37,         // LOGFONTA: the windows' text font
  APV_CAPTION_FONT = 39,      // LOGFONTA: the caption font
  APV_SEPARATOR_COLOUR = 49,  // COLORREF: separator lines
};

// Offsets of the button templates inside host object 15.
constexpr size_t BUTTON_TEMPLATE_WIDE = 360;
constexpr size_t BUTTON_TEMPLATE_105 = 400;

// ---- host service signatures --------------------------------------------------
typedef void(WINAPI* TCommandProc)();
typedef void(WINAPI* TReceiverProc)(LPCSTR content);
typedef void(WINAPI* TPaintProc)(HWND wnd, HDC dc);
struct TButInf;
struct TCheckInf;

typedef void*(WINAPI* THostResolver)(INT service);
typedef HANDLE(WINAPI* THostHandle)(INT n);                                          // 10001
typedef void*(WINAPI* THostValue)(INT n);                                            // 10002, 10005
typedef INT(WINAPI* TRegisterCommand)(WORD* record, TCommandProc proc);              // 10004
typedef INT(WINAPI* TRegisterCommandEx)(WORD* record, INT kind, TCommandProc proc);  // 10007
typedef INT(WINAPI* TRegisterReceiver)(LPCWSTR name, TReceiverProc proc);            // 10009
typedef void(WINAPI* TRegisterButton)(TButInf* button, LPCWSTR caption);             // 10011
typedef void(WINAPI* TMessageLine)(void* list, LPCWSTR line);                        // 10012
typedef void(WINAPI* TSetTag)(INT row, LPCSTR tag, LPCSTR value);                    // 10014
typedef INT(WINAPI* TModalWindow)(LPCWSTR caption, INT zero1, INT zero2, INT width, INT height,
                                  HWND parent, WNDPROC proc, TPaintProc paint);  // 37
typedef LRESULT(WINAPI* TDefaultHandling)(HWND wnd, UINT msg, WPARAM wparam,
                                          LPARAM lparam);                          // 38
typedef void(WINAPI* THostPaint)(HWND wnd, HDC dc);                                // 39
typedef void(WINAPI* TCreateCheckBox)(TCheckInf* box, INT x, INT y, HWND parent);  // 40
typedef void(WINAPI* TTagsChanged)(INT zero);                                      // 52
typedef void(WINAPI* TFetchUrl)(LPCSTR url, INT receiver_id);                      // 79
typedef INT(WINAPI* TMessageWindow)(HWND owner, LPCWSTR title, INT minus_one,
                                    BYTE failure);  // 94

// ---- host records ---------------------------------------------------------------

// Dynamic arrays and strings of the host are pointers to their first element;
// the 32-bit count stands immediately before it, and null is empty.
template <class T>
inline int32_t dyn_length(const T* first) {
  return first ? reinterpret_cast<const int32_t*>(first)[-1] : 0;
}

// A read-only view of a host string (single-byte, length before the first
// character, see dyn_length), valid while the host keeps the string; null is
// empty.
inline std::string_view host_string_view(const char* host_string) {
  const int32_t length = dyn_length(host_string);
  return length > 0 ? std::string_view(host_string, static_cast<size_t>(length))
                    : std::string_view();
}

// One tag of a game: name and value, host strings (single-byte, zero-terminated,
// length before the first character).
struct TTagSlot {
  char* name;
  char* value;
};

// Slots 0-6 of every tag array: the seven roster tags, in PGN order.
enum : int { SLOT_EVENT, SLOT_SITE, SLOT_DATE, SLOT_ROUND, SLOT_WHITE, SLOT_BLACK, SLOT_RESULT };
constexpr int ROSTER_SLOTS = 7;

// One game of the host's game table. The plug-in reads only `tags`.
struct TGameRec {
  int32_t host_field0;
  TTagSlot* tags;  // dynamic array, at least ROSTER_SLOTS long
  int32_t host_fields[3];
};

// The object behind host object 45; the plug-in reads only `handle`.
struct THostMainForm {
  BYTE host_fields[32];
  HWND handle;
};

// A host-drawn button of class "knop".
struct TButInf {
  HWND handle;
  void* pictures[3];  // IPicture references, owned by the host's drawing
  TCommandProc proc;  // run on a click
};

// A host-drawn check box (host service 40). The host keeps `state` current
// while the box lives; the plug-in reads it when it needs the box's value.
struct TCheckInf {
  DWORD host_field;   // never touched by the plug-in
  BYTE state;         // 1 ticked, 2 clear
  TCommandProc proc;  // called by the host for the box
  BYTE flag;          // set to 0 by the plug-in
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TTagSlot) == 8);
static_assert(offsetof(TTagSlot, value) == 4);
static_assert(sizeof(TGameRec) == 20);
static_assert(offsetof(TGameRec, tags) == 4);
static_assert(offsetof(THostMainForm, handle) == 32);
static_assert(sizeof(TButInf) == 20);
static_assert(offsetof(TButInf, proc) == 16);
static_assert(sizeof(TCheckInf) == 16);
static_assert(offsetof(TCheckInf, state) == 4);
static_assert(offsetof(TCheckInf, proc) == 8);
static_assert(offsetof(TCheckInf, flag) == 12);
#endif
