// Nothing thrown may leave the plug-in: the host calls its exports, command,
// window, paint and timer procedures from code that cannot unwind C++
// exceptions. Every such procedure runs its work through run_guarded.
#pragma once

#include <windows.h>

#include <utility>

#include "host/plugcommon.h"

// Runs work(); anything it throws is dropped. The work must leave the
// plug-in's data consistent at every throw point (it reports to the user
// itself where it can).
template <class F>
void run_guarded(F&& work) noexcept {
  try {
    std::forward<F>(work)();
  } catch (...) {
  }
}

// As above for work that gives a result; `fallback` when it throws.
template <class R, class F>
R run_guarded(F&& work, R fallback) noexcept {
  try {
    return std::forward<F>(work)();
  } catch (...) {
    return fallback;
  }
}

// The window procedure to give the host for `handle`: runs it guarded; a
// message whose handling throws gives 0.
template <LRESULT (*handle)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK guarded_window_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) noexcept {
  return run_guarded([&] { return handle(wnd, msg, wparam, lparam); }, LRESULT(0));
}

// The paint procedure to give the host (TPaintProc) for `paint`: runs it
// guarded.
template <void (*paint)(HWND, HDC)>
void WINAPI guarded_paint_proc(HWND wnd, HDC dc) noexcept {
  run_guarded([&] { paint(wnd, dc); });
}
