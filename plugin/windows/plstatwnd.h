// The batch progress window: a batch of names runs inside it, one name per
// tick of a one-millisecond timer. It shows how many
// names have been looked at out of how many, a progress bar, how many names
// were skipped and for how many everything was already there, and a button
// "Прекратить" that ends the batch. It ends itself after the last name.
//
// The host creates and runs it modally (host service 37); it lays itself
// out, resets the counters and starts its timer when it is first shown.
#pragma once

#include <cstdint>

#include "host/plugcommon.h"

// What one step did with its name.
enum step_code : uint8_t {
  step_added = 0,     // tags were written for this name
  step_complete = 1,  // nothing had to be written
  step_skipped = 2,   // the name was skipped
  step_stop = 3,      // the user asked to stop the batch
};

// The batch the window runs: `total` names; `*position` is the index of the
// next one, which the window resets to 0 when it starts and advances after
// each step; `step` settles the name at `*position` (it may open modal
// windows, whose message loops dispatch the window's ticks).
struct batch_job {
  int32_t total = 0;
  int32_t* position = nullptr;
  step_code (*step)() = nullptr;
};

// Names whose step found everything already there, and names skipped (by
// the user, or for want of a candidate), in the batch now running or last
// run. Names that received tags appear in neither.
extern int32_t complete_count;
extern int32_t skipped_count;

// Runs the progress window over `parent` with the caption "Добавление
// информации об игроках..." until `job` ends.
void show_batch_window(HWND parent, const batch_job& job);

// The window's timer procedure: settles the job's next name, unless a
// step is already running (a tick dispatched by the search window's message
// loop) or the batch has been stopped; counts its result, advances the
// position and the bar, and repaints the window or, after the last name,
// ends the batch. Its arguments are not used.
void CALLBACK batch_tick(HWND wnd, UINT msg, UINT_PTR id, DWORD time);

// Ends the batch: writes 1 into the window's result cell (host object 14),
// which makes the host end the window, and stops the timer. Also the
// procedure of the button "Прекратить".
void WINAPI stop_batch();

// The three lines the window shows: "<processed>/<total> имён рассмотрено",
// "<skipped> имён пропущено" and "Для <complete> имён вся информация уже есть".
wstr batch_processed_line();
wstr batch_skipped_line();
wstr batch_complete_line();
