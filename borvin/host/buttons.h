// The host's buttons: windows of the class "knop" that a plug-in creates as
// children of its windows and binds to a TButInf with host service 10011.
// The host draws them (face, frame, caption) and runs the TButInf's
// procedure when one is clicked (left button pressed and released on it).
#pragma once

#include "plugcommon.h"

// Registers the class "knop" (once) and fills the button templates of host
// object 15 (TButInf at BUTTON_TEMPLATE_WIDE and BUTTON_TEMPLATE_105, their
// pictures the host's own button faces, no window, no procedure).
// False when Windows refuses the class.
bool prepare_buttons(BYTE* templates);

// Service 10011: binds `button` to its window (button->handle; when that is
// null, the last "knop" window created and not yet bound, whose handle is
// then stored into the record) with the caption to draw. Binding the same
// record again replaces its caption.
void register_button(TButInf* button, LPCWSTR caption);

// The "knop" window among the children of `parent` whose caption (as bound,
// else its window text) is `caption`; null when there is none.
HWND find_button(HWND parent, wstr_view caption);

// The caption a "knop" window shows: the one bound with service 10011, else
// its window text.
wstr button_caption(HWND button);

// A click as the mouse makes it: WM_LBUTTONDOWN and WM_LBUTTONUP posted to
// the middle of the button (or of any other control, a check box say).
void click_button(HWND button);

// Whether the mouse position of a mouse message (client coordinates in
// `lparam`) lies inside the window's client area.
bool mouse_inside(HWND wnd, LPARAM lparam);

// Forgets every binding (the plug-in's records go with the plug-in).
void forget_buttons();
