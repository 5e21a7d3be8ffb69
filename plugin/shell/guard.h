// Nothing thrown may leave the plug-in: the host calls its exports, command,
// window, paint and timer procedures from code that cannot unwind C++
// exceptions. Every such procedure runs its work through run_guarded.
#pragma once

#include <utility>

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
