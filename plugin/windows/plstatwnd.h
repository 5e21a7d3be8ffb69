// The batch progress window: the batch over every game runs inside it, one
// name of `plnames` per tick of a one-millisecond timer. It shows how many
// names have been looked at out of how many, a progress bar, how many names
// were skipped and for how many everything was already there, and a button
// "Прекратить" that ends the batch. It ends itself after the last name.
//
// The host creates and runs it modally (host service 37); it lays itself
// out, resets the counters and starts its timer when it is first shown.
#pragma once

#include <cstdint>

#include "host/plugcommon.h"

// Names whose step found everything already there, and names skipped (by
// the user, or for want of a candidate), in the batch now running or last
// run. Names that received tags appear in neither.
extern int32_t complete_count;
extern int32_t skipped_count;

// Runs the progress window over `parent` with the caption "Добавление
// информации об игроках..." until the batch ends. plnames must be collected.
void show_batch_window(HWND parent);

// The window's timer procedure: processes the next name of plnames, unless a
// step is already running (a tick dispatched by the search window's message
// loop) or the batch has been stopped; counts its result, advances
// plnames_pos and the bar, and repaints the window or, after the last name,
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
