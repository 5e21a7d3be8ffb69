// What the plug-in's windows share in their layout: host-drawn buttons and
// placing a window inside the desktop's work area.
#pragma once

#include <cstddef>

#include "host/plugcommon.h"

// Makes `button` a host button on `parent`: its record copied from the host's
// template at `template_offset` of host object 15, `proc` run on a click, a
// visible child window of class "knop" with `window_text` at (x, y), `width`
// x 28 pixels, clipped to a rounded outline (corner ellipse 28 x 28, one
// pixel beyond every edge), registered with host service 10011 and `caption`.
// The record must live as long as the host may refer to it.
void create_host_button(TButInf& button, size_t template_offset, TCommandProc proc, HWND parent,
                        int x, int y, int width, const WCHAR* window_text, const WCHAR* caption);

// The window's place for a W x H window wanted at (x, y): moved right or down
// to 0 when it starts left of or above 0, then left or up so that it ends at
// the work area's right and bottom edges when it would pass them.
POINT keep_in_work_area(int x, int y, int width, int height);
