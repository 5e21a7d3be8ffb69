// The batch progress window: layout, the timer tick, stopping and painting.
//
// Geometry, in window pixels: L = left inset + 10, T = top inset + 5, h the
// height of a line in the window font. Line 1 stands at T, the progress bar
// below it at T + h + 5 (h + 2 high), lines 2 and 3 at T + 2h + 11 and
// T + 3h + 16, the button at T + 4h + 21.
#include "windows/plstatwnd.h"

#include <commctrl.h>

#include <algorithm>

#include "host/hostapi.h"
#include "shell/guard.h"
#include "shell/usermsg.h"
#include "windows/gdiscope.h"
#include "windows/wndlayout.h"

int32_t complete_count = 0;
int32_t skipped_count = 0;

namespace {

const WCHAR CAPTION[] = U16("Добавление информации об игроках...");
const WCHAR STOP_TEXT[] = U16("Прекратить");
const WCHAR PROCESSED_TEXT[] = U16(" имён рассмотрено");
const WCHAR SKIPPED_TEXT[] = U16(" имён пропущено");
const WCHAR COMPLETE_BEFORE[] = U16("Для ");
const WCHAR COMPLETE_TEXT[] = U16(" имён вся информация уже есть");

// The size service 37 creates the window with; the layout resizes it.
constexpr INT INITIAL_WIDTH = 300;
constexpr INT INITIAL_HEIGHT = 150;
// The text column is never narrower than this, and is sized for four-digit
// numbers.
constexpr int MIN_TEXT_WIDTH = 350;
const WCHAR SAMPLE_NUMBER[] = U16("8888");
// The host's 105-pixel button.
constexpr int BUTTON_WIDTH = 105;
constexpr UINT_PTR TIMER_ID = 1;
constexpr UINT TIMER_INTERVAL_MS = 1;

// One batch at a time.
struct batch_window {
  batch_job job;
  HWND window = nullptr;
  HWND progress = nullptr;
  bool step_running = false;
  // Set when the batch ends: no step starts after it, whatever ticks still
  // come.
  bool stopped = false;
  // "Прекратить" pressed while a step waits in the search window: the batch
  // ends when that step is over. Ending it at once would write into the
  // result cell that the search window is waiting on, and pick a candidate.
  bool stop_requested = false;
  const INT* top = nullptr;
  const INT* bottom = nullptr;
  const INT* left = nullptr;
  const INT* right = nullptr;
};

batch_window state;
// The button "Прекратить", as registered with the host; it lives as long as
// the plug-in, since the host may still refer to it after the window ends.
TButInf stop_button = {};

void fetch_values() {
  state.top = host_appearance<INT>(APV_TOP_INSET);
  state.bottom = host_appearance<INT>(APV_BOTTOM_INSET);
  state.left = host_appearance<INT>(APV_LEFT_INSET);
  state.right = host_appearance<INT>(APV_RIGHT_INSET);
}

HFONT create_window_font() {
  return CreateFontIndirectA(host_appearance<LOGFONTA>(APV_TEXT_FONT));
}

wstr number(int64_t value) {
  return ansi_to_wide(int_to_text(static_cast<int32_t>(value)));
}

int32_t name_count() {
  return state.job.total;
}

int32_t& position() {
  return *state.job.position;
}

SIZE measure(HDC dc, wstr_view text) {
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

int left_edge() {
  return *state.left + 10;
}

int top_edge() {
  return *state.top + 5;
}

// ---- layout ----------------------------------------------------------------

// Centres a W x H window over the host main window, kept inside the work
// area where it fits.
POINT centred_position(int width, int height) {
  RECT main = {0, 0, 0, 0};
  GetWindowRect(host_main_window(), &main);
  return keep_in_work_area((main.left + main.right - width) / 2,
                           (main.top + main.bottom - height) / 2, width, height);
}

void create_stop_button(HWND wnd, int window_width, int y) {
  const int x = window_width - *state.right - (BUTTON_WIDTH + 8);
  create_host_button(stop_button, BUTTON_TEMPLATE_105, stop_batch, wnd, x, y, BUTTON_WIDTH,
                     STOP_TEXT, STOP_TEXT);
}

void lay_out(HWND wnd) {
  fetch_values();
  state.window = wnd;
  INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  window_dc dc(wnd);
  gdi_object font(create_window_font());
  dc_selection fonts(dc.get());
  fonts.select(font);
  const wstr samples[] = {
      wstr(SAMPLE_NUMBER) + U16("/") + SAMPLE_NUMBER + PROCESSED_TEXT,
      COMPLETE_BEFORE + wstr(SAMPLE_NUMBER) + COMPLETE_TEXT,
      SAMPLE_NUMBER + wstr(SKIPPED_TEXT),
  };
  int text_width = MIN_TEXT_WIDTH;
  int h = 0;
  for (const wstr& sample : samples) {
    SIZE size = measure(dc.get(), sample);
    text_width = std::max(text_width, static_cast<int>(size.cx));
    h = size.cy;
  }

  const int top = top_edge();
  state.progress = CreateWindowExW(0, PROGRESS_CLASSW, U16(""), WS_CHILD | WS_VISIBLE, left_edge(),
                                   top + h + 5, text_width, h + 2, wnd, nullptr, nullptr, nullptr);
  SendMessageW(state.progress, PBM_SETRANGE32, 0, static_cast<LPARAM>(name_count()));

  const int width = text_width + *state.left + *state.right + 20;
  const int button_y = top + 4 * h + 21;
  create_stop_button(wnd, width, button_y);
  const int height = button_y + 35 + *state.bottom;
  const POINT at = centred_position(width, height);
  SetWindowPos(wnd, nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);

  position() = 0;
  complete_count = 0;
  skipped_count = 0;
  state.step_running = false;
  state.stopped = false;
  SetTimer(wnd, TIMER_ID, TIMER_INTERVAL_MS, batch_tick);
}

// ---- the batch --------------------------------------------------------------

// Marks a step as running for its scope, also when it ends by a throw.
class running_step {
 public:
  running_step() { state.step_running = true; }
  ~running_step() { state.step_running = false; }
  running_step(const running_step&) = delete;
  running_step& operator=(const running_step&) = delete;
};

void stop() {
  if (state.step_running) {
    state.stop_requested = true;
    return;
  }
  state.stopped = true;
  *host_int_object(OBJ_RESULT_CELL) = 1;
  KillTimer(state.window, TIMER_ID);
}

void tick() {
  if (state.step_running || state.stopped) return;
  if (position() >= name_count()) {
    stop();
    return;
  }
  step_code code;
  {
    running_step running;
    // A step that fails half-way has not settled its name: it counts as
    // skipped, and the batch goes on with the next one.
    code = run_guarded(state.job.step, step_skipped);
  }
  if (code == step_complete) ++complete_count;
  if (code == step_skipped) ++skipped_count;
  if (code == step_stop || state.stop_requested) stop();

  ++position();
  SendMessageW(state.progress, PBM_SETPOS, static_cast<WPARAM>(position()), 0);
  if (position() < name_count()) {
    RedrawWindow(state.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  } else {
    stop();
  }
}

// ---- painting and messages --------------------------------------------------

void paint(HWND wnd, HDC dc) {
  host.host_paint(wnd, dc);
  if (!state.top) fetch_values();
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  gdi_object font(create_window_font());
  dc_selection fonts(dc);
  fonts.select(font);

  const int x = left_edge();
  const int y = top_edge();
  const wstr processed = batch_processed_line();
  const int h = measure(dc, processed).cy;
  const wstr skipped = batch_skipped_line();
  const wstr complete = batch_complete_line();
  TextOutW(dc, x, y, processed.c_str(), static_cast<int>(processed.size()));
  TextOutW(dc, x, y + 2 * h + 11, skipped.c_str(), static_cast<int>(skipped.size()));
  TextOutW(dc, x, y + 3 * h + 16, complete.c_str(), static_cast<int>(complete.size()));
}

LRESULT handle_message(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Laid out once, when first shown: a second layout would add a second bar
  // and button and start the batch over.
  if (msg == WM_SHOWWINDOW && wparam && state.window != wnd) lay_out(wnd);
  return host.default_handling(wnd, msg, wparam, lparam);
}

}  // namespace

wstr batch_processed_line() {
  const int32_t processed = state.job.position ? position() : 0;
  return number(processed) + U16("/") + number(name_count()) + PROCESSED_TEXT;
}

wstr batch_skipped_line() {
  return number(skipped_count) + SKIPPED_TEXT;
}

wstr batch_complete_line() {
  return COMPLETE_BEFORE + number(complete_count) + COMPLETE_TEXT;
}

void show_batch_window(HWND parent, const batch_job& job) {
  state = batch_window{};
  state.job = job;
  host.modal_window(CAPTION, 0, 0, INITIAL_WIDTH, INITIAL_HEIGHT, parent,
                    guarded_window_proc<handle_message>, guarded_paint_proc<paint>);
  // The timer goes with its window; should the host have ended the window
  // some other way, no tick may come after the batch.
  state.stopped = true;
  if (state.window) KillTimer(state.window, TIMER_ID);
}

void CALLBACK batch_tick(HWND, UINT, UINT_PTR, DWORD) {
  run_guarded(tick);
}

void WINAPI stop_batch() {
  run_guarded(stop);
}
