// Stand-in for the part of the Windows API that the plug-in and the host use,
// for non-Windows builds. Written from the public documentation of each
// function; types keep Windows' sizes (LLP64): LONG and DWORD are 32 bits,
// WPARAM/LPARAM/LRESULT are pointer-sized, WCHAR is one UTF-16 unit.
// Only what is declared here exists; winapi/README.md lists where the
// behaviour differs from Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
// WINAPI, CALLBACK and APIENTRY expand to nothing; this attribute keeps each declared function
// exported from a shared library even when symbols are hidden by default.
#define WINAPI_EXPORT __attribute__((visibility("default")))

extern "C++" {

// ---- basic types -----------------------------------------------------------
typedef int BOOL;
// Fixed-width types hold the sizes the header promises whatever the host's long is: DWORD and LONG
// stay 32 bits on a 64-bit host whose long has 64.
typedef uint8_t BYTE;
// BOOLEAN is one byte while BOOL is an int; the two differ in size inside structures.
typedef uint8_t BOOLEAN;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef unsigned char UCHAR;
// char16_t lets u"..." literals such as PROGRESS_CLASSW serve as LPCWSTR; WCHAR strings are not
// interchangeable with wchar_t strings, a different type.
typedef char16_t WCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// The _PTR types are pointer-sized, so a pointer survives a round trip through them: 64 bits on a
// 64-bit host, 32 on a 32-bit one.
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
// WPARAM is unsigned, LPARAM and LRESULT signed: -1 stays -1 in an LPARAM but becomes the largest
// value in a WPARAM.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
// 16 bits, matching MAKEINTATOM, which keeps only the low WORD.
typedef WORD ATOM;
// Holds 0x00BBGGRR as RGB builds it.
typedef DWORD COLORREF;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* LPCCH;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* LPCWCH;
typedef BOOL* LPBOOL;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef LONG* LPLONG;

// BOOL is an int, so test a BOOL result for nonzero rather than comparing it with TRUE, which is
// only the value 1.
#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

// Handles are distinct opaque pointer types, as with STRICT on Windows.
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name
// Plain void*, so any object pointer converts to it without a cast, unlike the handle types below.
typedef void* HANDLE;
// Each DECLARE_HANDLE makes its own struct pointer type, so an HDC passed where an HWND is
// expected does not compile; converting needs an explicit cast.
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HBITMAP);
// HCURSOR and HICON are one type, as are HMODULE and HINSTANCE below, so they convert freely.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
// void*: every GDI handle converts to it implicitly for SelectObject and DeleteObject, but what
// SelectObject returns needs a cast back to its own handle type.
typedef void* HGDIOBJ;

// GetProcAddress's result; it must be cast to the function's real type before the call.
typedef INT_PTR(WINAPI* FARPROC)();
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
// What SetTimer calls for each WM_TIMER: window, WM_TIMER, timer id, and the
// tick count (GetTickCount) when the message was retrieved.
typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// All bits set, not null, so a null check does not catch it: a file handle needs comparing with
// this value.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// LOWORD(0x12345678) is 0x5678 and HIWORD 0x1234; the cast to DWORD_PTR first lets them take
// pointer-sized values, and the masks drop any bits above 32.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
// Each half is cut to 16 bits before joining: MAKELONG(0x5678, 0x1234) is 0x12345678, MAKELONG(-1,
// 0) is 0x0000FFFF.
#define MAKELONG(a, b) \
  ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// Through DWORD, so the result is zero-extended: MAKELPARAM(0, 0x8000) is 0x80000000, positive on
// a 64-bit host, while MAKELONG alone gives a negative LONG.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Through short, so points left of or above the origin come out negative: a low word of 0xFFFE
// gives -2 where LOWORD gives 65534.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Red in the low byte: RGB(0x12, 0x34, 0x56) is 0x00563412; the top byte is always 0.
#define RGB(r, g, b) \
  ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))

struct POINT {
  LONG x;
  LONG y;
};
typedef POINT* LPPOINT;
// Brace initialisation follows this order, {left, top, right, bottom}, not x, y, width, height.
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
struct SIZE {
  LONG cx;
  LONG cy;
};
typedef SIZE* LPSIZE;
// The halves sit in the named member u (read as .u.LowPart), not in an anonymous struct; LowPart
// overlays the low 32 bits of QuadPart only on a little-endian host.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

// time is on winapi's virtual clock, as GetTickCount reports it (winapi_ext.h).
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
// Declared and never defined: code can pass a pointer to it, such as null, but cannot create one.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// ---- error codes -----------------------------------------------------------
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_NOACCESS 998L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
// Same value as ERROR_SUCCESS.
#define NO_ERROR 0L

// ---- messages --------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// GetMessageW returns FALSE for this message, which ends a usual message loop; winapi_ext.h also
// has it produced when nothing more will arrive.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_SETFONT 0x0030
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCPAINT 0x0085
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_COMMAND 0x0111
#define WM_TIMER 0x0113
#define WM_INITMENUPOPUP 0x0117
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSEWHEEL 0x020A
// commctrl.h numbers the progress-bar messages WM_USER + 1 to + 8; a window of another class may
// give the same values other meanings, so a WM_USER-based message means something only to its
// receiving class.
#define WM_USER 0x0400
// Values from here up are left for the program's own messages.
#define WM_APP 0x8000

// PeekMessageW's last argument: PM_NOREMOVE, which is 0, leaves the message queued for a later
// GetMessageW.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Virtual-key codes (the letters and digits are their ASCII capitals).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70

// ---- windows ---------------------------------------------------------------
#define WS_OVERLAPPED 0x00000000L
// Style bits combine with |; WS_OVERLAPPED is 0, so it is the absence of WS_POPUP and WS_CHILD
// rather than a bit that can be tested.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_TABSTOP 0x00010000L
// WS_CAPTION | WS_SYSMENU | WS_THICKFRAME make 0x00CC0000; the remaining 0x00030000 are bits with
// no name here.
#define WS_OVERLAPPEDWINDOW 0x00CF0000L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
// The int -2147483648, a value no real position or size takes.
#define CW_USEDEFAULT ((int)0x80000000)

// Negative indexes select system values; the GWL_ and GWLP_ names share values, so either spelling
// works.
#define GWL_WNDPROC (-4)
#define GWLP_WNDPROC (-4)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_USERDATA (-21)
#define GWL_ID (-12)
#define GWLP_ID (-12)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)

// What WM_NCCREATE and WM_CREATE receive in lParam.
struct CREATESTRUCTW {
  // Carries CreateWindowExW's last argument, param, into WM_NCCREATE and WM_CREATE.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // cy, cx, y, x run in reverse of CreateWindowExW's argument order; brace initialisation by
  // position must follow this one.
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCTW* LPCREATESTRUCTW;
// An integer in the low 16 bits of a pointer: MAKEINTATOM(0x1234) is the pointer value 0x1234, and
// values above 0xFFFF are cut to their low word.
#define MAKEINTATOM(i) ((LPCWSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCEW(i) ((LPWSTR)(ULONG_PTR)((WORD)(i)))

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_SHOWNA 8

// SetWindowPos.
#define HWND_TOP ((HWND)0)
// Small integers and -1, -2 cast to HWND: markers for SetWindowPos's insert_after rather than
// window handles.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
// Combined with | into SetWindowPos's flags; SWP_NOSIZE and SWP_NOMOVE have it ignore cx, cy or x,
// y.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200

// RedrawWindow.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// Timers: intervals below the minimum are raised to it, above the maximum
// lowered to it.
#define USER_TIMER_MINIMUM 0x0000000A
// 0x7FFFFFFF ms is about 24.8 days; a request for 1 ms is raised to 10, though
// winapi_timer_requested_interval still reports 1.
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// SystemParametersInfoW.
#define SPI_GETWORKAREA 0x0030

// Cursors (LoadCursorW with a null instance).
// MessageBoxW: buttons, icons, default button and answers.
#define MB_OK 0x00000000L
// Buttons take the low four bits, MB_ICON* the next four and MB_DEFBUTTON* the four after, so a
// handler can pull each out with 0x0F, 0xF0 and 0xF00.
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_ICONWARNING 0x00000030L
// Without a message-box handler, MB_YESNO | MB_DEFBUTTON2 is answered IDNO, the second button.
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
// The answers MessageBoxW returns; IDYES and IDNO are 6 and 7, not 1 and 2.
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Small ids made pointers by MAKEINTRESOURCEW, for LoadCursorW with a null instance: IDC_ARROW is
// the pointer value 32512.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_HAND MAKEINTRESOURCEW(32649)

// What BeginPaint fills in.
struct PAINTSTRUCT {
  // Counted among winapi_gdi_live's dcs until EndPaint.
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// ---- GDI -------------------------------------------------------------------
#define LF_FACESIZE 32
// A logical font in its ANSI form (60 bytes).
struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // Room for 31 characters and the terminator.
  CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA* LPLOGFONTA;
// 5 LONGs (20 bytes), 8 BYTEs and 32 CHARs make 60 with no padding; this fails if LONG ever stops
// being 32 bits.
static_assert(sizeof(LOGFONTA) == 60);

#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
// 204, the charset of code page 1251, which this header's CP_ACP is.
#define RUSSIAN_CHARSET 204

// Background modes.
#define TRANSPARENT 1
// Text drawn in OPAQUE mode is recorded with its background colour (winapi_drawn::opaque).
#define OPAQUE 2

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// Stock objects.
#define WHITE_BRUSH 0
// Indexes for GetStockObject, not handles; winapi_gdi_live leaves stock objects out of its counts.
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// Another name for NULL_BRUSH, 5.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// All bits set, which RGB can never produce since it leaves the top byte 0.
#define CLR_INVALID 0xFFFFFFFF
// A pointer with all bits set, distinct from null, so a check for it must compare with this value.
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)
// The reverse of RGB: for 0x00563412 they give 0x12, 0x34 and 0x56.
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// ---- menus -----------------------------------------------------------------
#define MF_BYCOMMAND 0x00000000L
// MF_BYCOMMAND, MF_STRING, MF_ENABLED and MF_UNCHECKED are 0: flags & MF_STRING is always 0, so
// these show only as the absence of their counterparts.
#define MF_BYPOSITION 0x00000400L
#define MF_STRING 0x00000000L
#define MF_SEPARATOR 0x00000800L
#define MF_POPUP 0x00000010L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_UNCHECKED 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L

// ---- files -----------------------------------------------------------------
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
// Creation dispositions 1 to 5 are single values, not bits: CREATE_NEW | OPEN_EXISTING gives 3,
// which is OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
#define FILE_NAME_NORMALIZED 0x0
#define VOLUME_NAME_DOS 0x0
// INVALID_FILE_SIZE, INVALID_SET_FILE_POINTER and INVALID_FILE_ATTRIBUTES all equal 0xFFFFFFFF;
// the first two can also be the low half of a size or offset past 4 GiB, so that result alone does
// not prove failure when a high part is used.
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// move_method for SetFilePointer: FILE_CURRENT adds the distance to the present position, FILE_END
// to the file's size.
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

// ---- code pages ------------------------------------------------------------
#define CP_ACP 0
#define CP_OEMCP 1
// CP_UTF8 names UTF-8 directly; CP_ACP (0) and CP_OEMCP (1) stand for the system's own code pages.
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

extern "C" {

// kernel32: errors, modules
WINAPI_EXPORT DWORD WINAPI GetLastError();
WINAPI_EXPORT void WINAPI SetLastError(DWORD code);
WINAPI_EXPORT HMODULE WINAPI LoadLibraryW(LPCWSTR file_name);
// The FARPROC needs a cast to the export's real type; proc_name is a narrow string even beside
// LoadLibraryW's wide one.
WINAPI_EXPORT FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name);
WINAPI_EXPORT BOOL WINAPI FreeLibrary(HMODULE module);
// With a null module it reports the host's executable in the folder given to
// winapi_set_host_folder, as a Windows path.
WINAPI_EXPORT DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size);

// kernel32: files. Paths are Windows paths (see winapi/README.md).
WINAPI_EXPORT HANDLE WINAPI CreateFileA(LPCSTR file_name, DWORD desired_access, DWORD share_mode,
                                        LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                                        DWORD flags_and_attributes, HANDLE template_file);
// file_name is a Windows path, mapped as winapi_to_host_path describes; check the result against
// INVALID_HANDLE_VALUE, not null.
WINAPI_EXPORT HANDLE WINAPI CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                                        LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                                        DWORD flags_and_attributes, HANDLE template_file);
WINAPI_EXPORT BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read,
                                   LPDWORD bytes_read, LPOVERLAPPED overlapped);
// The count is a DWORD, so one call moves at most 4,294,967,295 bytes; larger buffers take several
// calls.
WINAPI_EXPORT BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write,
                                    LPDWORD bytes_written, LPOVERLAPPED overlapped);
// A 64-bit offset comes as distance plus *distance_high: 5 GiB is distance 0x40000000 with a high
// part of 1.
WINAPI_EXPORT DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high,
                                          DWORD move_method);
// The size's high 32 bits go to *size_high: a 6 GiB file returns 0x80000000 with *size_high 1.
WINAPI_EXPORT DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high);
WINAPI_EXPORT DWORD WINAPI GetFileType(HANDLE file);
WINAPI_EXPORT DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size,
                                                     DWORD flags);
WINAPI_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE file);
WINAPI_EXPORT BOOL WINAPI CloseHandle(HANDLE object);
WINAPI_EXPORT BOOL WINAPI DeleteFileA(LPCSTR file_name);
WINAPI_EXPORT BOOL WINAPI DeleteFileW(LPCWSTR file_name);
// A failed rename is among what winapi_take_write_failure reports.
WINAPI_EXPORT BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags);
WINAPI_EXPORT BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR new_name, DWORD flags);
WINAPI_EXPORT DWORD WINAPI GetFileAttributesA(LPCSTR file_name);
WINAPI_EXPORT BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);

// kernel32: code pages. CP_ACP is Windows-1251.
WINAPI_EXPORT int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH multi_byte,
                                             int multi_byte_len, LPWSTR wide, int wide_len);
WINAPI_EXPORT int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int wide_len,
                                             LPSTR multi_byte, int multi_byte_len,
                                             LPCCH default_char, LPBOOL used_default_char);
WINAPI_EXPORT UINT WINAPI GetACP();

// kernel32: time. Milliseconds on winapi's clock (see winapi/README.md).
WINAPI_EXPORT DWORD WINAPI GetTickCount();
// The performance counter: real monotonic time (not winapi's timer clock), in
// counts of QueryPerformanceFrequency per second. Both always succeed.
WINAPI_EXPORT BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
// Seconds are the counter difference over the frequency; with winapi_set_counter_step the counter
// moves by the step on each call, whatever real time passed.
WINAPI_EXPORT BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// user32: window classes and windows
WINAPI_EXPORT ATOM WINAPI RegisterClassW(const WNDCLASSW* wnd_class);
WINAPI_EXPORT HWND WINAPI CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name,
                                          DWORD style, int x, int y, int width, int height,
                                          HWND parent, HMENU menu, HINSTANCE instance,
                                          LPVOID param);
WINAPI_EXPORT BOOL WINAPI DestroyWindow(HWND wnd);
WINAPI_EXPORT BOOL WINAPI IsWindow(HWND wnd);
WINAPI_EXPORT LRESULT WINAPI DefWindowProcW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
// Calls a procedure read from GWLP_WNDPROC after SetWindowLongPtrW has put another one in its
// place.
WINAPI_EXPORT LRESULT WINAPI CallWindowProcW(WNDPROC proc, HWND wnd, UINT msg, WPARAM wparam,
                                             LPARAM lparam);
// These LONG forms carry 32 bits: for pointers such as GWLP_USERDATA or GWLP_WNDPROC use the Ptr
// forms, or a 64-bit pointer loses its top half.
WINAPI_EXPORT LONG WINAPI GetWindowLongW(HWND wnd, int index);
WINAPI_EXPORT LONG WINAPI SetWindowLongW(HWND wnd, int index, LONG value);
WINAPI_EXPORT LONG_PTR WINAPI GetWindowLongPtrW(HWND wnd, int index);
WINAPI_EXPORT LONG_PTR WINAPI SetWindowLongPtrW(HWND wnd, int index, LONG_PTR value);
WINAPI_EXPORT BOOL WINAPI GetWindowRect(HWND wnd, LPRECT rect);
WINAPI_EXPORT BOOL WINAPI GetClientRect(HWND wnd, LPRECT rect);
WINAPI_EXPORT HWND WINAPI GetParent(HWND wnd);
// Calls `func` for every child of `parent` and their children, in creation
// order, until it returns FALSE.
WINAPI_EXPORT BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC func, LPARAM lparam);
// The window's class name; the units copied, without the terminator.
WINAPI_EXPORT int WINAPI GetClassNameW(HWND wnd, LPWSTR class_name, int max_count);
WINAPI_EXPORT BOOL WINAPI SetWindowTextW(HWND wnd, LPCWSTR text);
WINAPI_EXPORT int WINAPI GetWindowTextW(HWND wnd, LPWSTR text, int max_count);

// user32: message queue
WINAPI_EXPORT BOOL WINAPI GetMessageW(LPMSG msg, HWND wnd, UINT filter_min, UINT filter_max);
WINAPI_EXPORT BOOL WINAPI PeekMessageW(LPMSG msg, HWND wnd, UINT filter_min, UINT filter_max,
                                       UINT remove_msg);
// PostMessageW queues the message and returns; SendMessageW calls the window procedure and returns
// its LRESULT.
WINAPI_EXPORT BOOL WINAPI PostMessageW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
WINAPI_EXPORT LRESULT WINAPI SendMessageW(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam);
WINAPI_EXPORT LRESULT WINAPI DispatchMessageW(const MSG* msg);
WINAPI_EXPORT BOOL WINAPI TranslateMessage(const MSG* msg);
// Posts WM_QUIT with exit_code as its wParam.
WINAPI_EXPORT void WINAPI PostQuitMessage(int exit_code);

// user32: timers
WINAPI_EXPORT UINT_PTR WINAPI SetTimer(HWND wnd, UINT_PTR id_event, UINT elapse,
                                       TIMERPROC timer_func);
WINAPI_EXPORT BOOL WINAPI KillTimer(HWND wnd, UINT_PTR id_event);

// user32: menus
WINAPI_EXPORT HMENU WINAPI CreateMenu();
WINAPI_EXPORT HMENU WINAPI CreatePopupMenu();
WINAPI_EXPORT BOOL WINAPI DestroyMenu(HMENU menu);
WINAPI_EXPORT BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id_new_item,
                                      LPCWSTR new_item);
WINAPI_EXPORT BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR id_new_item,
                                      LPCWSTR new_item);
WINAPI_EXPORT BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags);
WINAPI_EXPORT int WINAPI GetMenuItemCount(HMENU menu);
WINAPI_EXPORT UINT WINAPI GetMenuItemID(HMENU menu, int pos);
WINAPI_EXPORT int WINAPI GetMenuStringW(HMENU menu, UINT id_item, LPWSTR text, int max_count,
                                        UINT flags);
WINAPI_EXPORT HMENU WINAPI GetSubMenu(HMENU menu, int pos);
WINAPI_EXPORT UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags);

// user32: cursor
WINAPI_EXPORT BOOL WINAPI GetCursorPos(LPPOINT point);
// user32: the message box (answered by a handler, see winapi_ext.h).
WINAPI_EXPORT int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
WINAPI_EXPORT BOOL WINAPI SetCursorPos(int x, int y);
WINAPI_EXPORT HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR cursor_name);
WINAPI_EXPORT HCURSOR WINAPI SetCursor(HCURSOR cursor);

// user32: showing and placing windows
WINAPI_EXPORT BOOL WINAPI ShowWindow(HWND wnd, int cmd_show);
WINAPI_EXPORT BOOL WINAPI IsWindowVisible(HWND wnd);
WINAPI_EXPORT BOOL WINAPI MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint);
// insert_after takes a window or one of HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST;
// SWP_NOZORDER has it ignored.
WINAPI_EXPORT BOOL WINAPI SetWindowPos(HWND wnd, HWND insert_after, int x, int y, int cx, int cy,
                                       UINT flags);
// With SPI_GETWORKAREA, pv_param points to a RECT that gets the work area set by
// winapi_set_screen, 1024x728 unless changed.
WINAPI_EXPORT BOOL WINAPI SystemParametersInfoW(UINT action, UINT ui_param, PVOID pv_param,
                                                UINT win_ini);
// The window's region: the system owns `region` from now on and deletes it
// with the window or when another region replaces it; null removes it.
WINAPI_EXPORT int WINAPI SetWindowRgn(HWND wnd, HRGN region, BOOL redraw);

// user32: painting
WINAPI_EXPORT HDC WINAPI GetDC(HWND wnd);
// Each GetDC needs its ReleaseDC; until then winapi_gdi_live counts it among dcs.
WINAPI_EXPORT int WINAPI ReleaseDC(HWND wnd, HDC dc);
// Pairs with EndPaint; BeginPaint starts the window's drawing record afresh (winapi_ext.h).
WINAPI_EXPORT HDC WINAPI BeginPaint(HWND wnd, LPPAINTSTRUCT paint);
WINAPI_EXPORT BOOL WINAPI EndPaint(HWND wnd, const PAINTSTRUCT* paint);
// Leaves the window waiting for WM_PAINT, as winapi_needs_paint reports.
WINAPI_EXPORT BOOL WINAPI InvalidateRect(HWND wnd, const RECT* rect, BOOL erase);
WINAPI_EXPORT BOOL WINAPI ValidateRect(HWND wnd, const RECT* rect);
WINAPI_EXPORT BOOL WINAPI UpdateWindow(HWND wnd);
WINAPI_EXPORT BOOL WINAPI RedrawWindow(HWND wnd, const RECT* update, HRGN region, UINT flags);
WINAPI_EXPORT int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// gdi32: objects
WINAPI_EXPORT HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);
WINAPI_EXPORT HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
WINAPI_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
WINAPI_EXPORT HGDIOBJ WINAPI GetStockObject(int object);
// Returns the object it replaces, which is put back before a created font, pen or brush is
// deleted.
WINAPI_EXPORT HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
WINAPI_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ object);
// A rectangle (x1, y1)-(x2, y2) with rounded corners of ellipse width x height.
WINAPI_EXPORT HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int width, int height);

// gdi32: text and lines
WINAPI_EXPORT BOOL WINAPI GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
// count is in UTF-16 units; the recorded box is what GetTextExtentPoint32W gives for the same
// text.
WINAPI_EXPORT BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);
WINAPI_EXPORT COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
WINAPI_EXPORT COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
// mode is TRANSPARENT or OPAQUE; under OPAQUE text is recorded with the colour from SetBkColor.
WINAPI_EXPORT int WINAPI SetBkMode(HDC dc, int mode);
// Sets where the next LineTo starts; each line is recorded from there to (x, y), its end point not
// drawn.
WINAPI_EXPORT BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old_position);
WINAPI_EXPORT BOOL WINAPI LineTo(HDC dc, int x, int y);

}  // extern "C"
}  // extern "C++"
