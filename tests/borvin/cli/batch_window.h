// A small batch window for the host's tests, run through host service 37 as
// the plug-in's progress window is: on WM_SHOWWINDOW it adds a progress bar
// and a host button "Прекратить" (service 10011, a rounded region), centres
// itself over the host's main window and starts a 1 ms timer; each tick
// settles one name; its three lines say how many names were looked at, how
// many skipped and for how many everything was there. Ticks that come while
// a step waits in a pick window are turned away.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/plugcommon.h"

// What one step did: 0 tagged, 1 nothing to write, 2 skipped, 3 stop.
using batch_step = std::function<int(const std::string& name)>;

// Takes the services the window needs from the host's resolver.
void batch_bind(THostResolver resolver);

// Opens the window over `names` (already sorted and distinct) with `step`
// for each; returns when the window has ended.
void batch_run(HWND parent, const std::vector<std::string>& names, batch_step step);

// Ticks turned away while a step was running, since the last batch_run.
extern int batch_ticks_turned_away;
