// The host's check boxes (host service 40): child windows that a plug-in
// places in its windows, each bound to a TCheckInf record of the plug-in.
// The host draws them (frame, white face, a tick when the state is 1) and
// keeps the record's state current: a click toggles it between 1 (ticked)
// and 2 (clear) and then calls the record's procedure.
#pragma once

#include <vector>

#include "plugcommon.h"

// Service 40: creates a check box for `box` at client point (x, y) of
// `parent`, as large as host values 33 (width) and 32 (height). A null record
// or parent creates nothing. The record must live as long as the window.
void create_check_box(TCheckInf* box, INT x, INT y, HWND parent);

// One check box as it is drawn: where it lies in its parent's client area,
// and whether its last drawing shows the tick.
struct check_box_view {
  HWND wnd = nullptr;
  RECT box = {0, 0, 0, 0};
  bool ticked = false;
};

// The check boxes among the children of `parent`, in the order they were
// created. Boxes waiting for a paint are painted first, so the view is what
// the user sees.
std::vector<check_box_view> read_check_boxes(HWND parent);
// (A box is clicked like a button: click_button in buttons.h.)
