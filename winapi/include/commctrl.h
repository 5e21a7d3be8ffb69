// Common controls: the progress bar. Written from the public documentation of
// each function and message; see winapi/README.md.
#pragma once

#include <windows.h>

extern "C++" {

struct INITCOMMONCONTROLSEX {
  DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX)
  DWORD dwICC;   // ICC_ flags: which classes to register
};
typedef INITCOMMONCONTROLSEX* LPINITCOMMONCONTROLSEX;

#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_WIN95_CLASSES 0x000000FF

#define PROGRESS_CLASSW u"msctls_progress32"

// Progress bar messages.
#define PBM_SETRANGE (WM_USER + 1)    // lParam MAKELPARAM(low, high); the old range, 16-bit halves
#define PBM_SETPOS (WM_USER + 2)      // wParam position; the old position
#define PBM_DELTAPOS (WM_USER + 3)    // wParam increment; the old position
#define PBM_SETSTEP (WM_USER + 4)     // wParam step; the old step
#define PBM_STEPIT (WM_USER + 5)      // the old position
#define PBM_SETRANGE32 (WM_USER + 6)  // wParam low, lParam high; the old range, 16-bit halves
#define PBM_GETRANGE (WM_USER + 7)    // wParam TRUE: low, FALSE: high; lParam PBRANGE* or null
#define PBM_GETPOS (WM_USER + 8)      // the position

struct PBRANGE {
  int iLow;
  int iHigh;
};
typedef PBRANGE* PPBRANGE;

extern "C" {

// Registers the common-control classes `icc->dwICC` names; FALSE for a null
// block or a wrong dwSize.
WINAPI_EXPORT BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

}  // extern "C"
}  // extern "C++"
