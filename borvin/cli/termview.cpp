// Terminal view of the plug-in's windows.
#include "cli/termview.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/modal.h"
#include "host/services.h"

namespace {

HWND drawn_window = nullptr;  // the window whose drawing is on screen
int drawn_lines = 0;          // how many lines that drawing takes

// ---- terminal mode ------------------------------------------------------------
// The terminal is in key-by-key mode only while a key is read. The saved
// settings are restored when the read ends, at exit, and on a signal, which
// is then raised again with its default action.

termios saved_mode;
volatile sig_atomic_t mode_changed = 0;
const int restored_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction saved_actions[4];

void restore_terminal() {
  if (!mode_changed) return;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  const char show_cursor[] = "\x1b[0m\x1b[?25h";
  ssize_t unused = write(STDOUT_FILENO, show_cursor, sizeof show_cursor - 1);
  (void)unused;
  mode_changed = 0;
}

void on_signal(int sig) {
  restore_terminal();
  for (size_t i = 0; i < 4; ++i)
    if (restored_signals[i] == sig) sigaction(sig, &saved_actions[i], nullptr);
  raise(sig);
}

bool enter_key_mode() {
  static bool handlers = false;
  if (!handlers) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 4; ++i) sigaction(restored_signals[i], &action, &saved_actions[i]);
    atexit(restore_terminal);
    handlers = true;
  }
  if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  termios raw = saved_mode;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // signals stay on: Ctrl-C works
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  mode_changed = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
    mode_changed = 0;
    return false;
  }
  return true;
}

// ---- keys -----------------------------------------------------------------------

bool more_input(int ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, ms) > 0;
}

// The virtual key of the next key pressed; 0 for one that means nothing
// here; -1 when input has ended; -2 when a signal (Ctrl-C) interrupted the
// wait.
int read_key() {
  unsigned char c;
  ssize_t got = read(STDIN_FILENO, &c, 1);
  if (got < 0 && errno == EINTR) return -2;
  if (got != 1) return -1;
  switch (c) {
    case '\r':
    case '\n':
      return VK_RETURN;
    case 'k':
      return VK_UP;
    case 'j':
      return VK_DOWN;
    case 'q':
      return VK_ESCAPE;
    case 0x1b:
      break;
    default:
      return 0;
  }
  // Escape alone, or the start of an arrow key: ESC [ A or ESC O A.
  if (!more_input(50)) return VK_ESCAPE;
  unsigned char seq[2];
  if (read(STDIN_FILENO, &seq[0], 1) != 1) return -1;
  if ((seq[0] != '[' && seq[0] != 'O') || !more_input(50)) return 0;
  if (read(STDIN_FILENO, &seq[1], 1) != 1) return -1;
  if (seq[1] == 'A') return VK_UP;
  if (seq[1] == 'B') return VK_DOWN;
  return 0;
}

// ---- drawing --------------------------------------------------------------------

// Columns a UTF-8 text takes: one per character.
size_t columns(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The text cut or padded to exactly `width` columns.
std::string fit(const std::string& text, size_t width) {
  std::string out;
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80 && n++ == width) break;
    out += text[i];
  }
  if (n > width) n = width;
  return out + std::string(width - n, ' ');
}

int terminal_width() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 30) return size.ws_col;
  return 80;
}

std::string repeat(const char* piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// A progress bar `width` columns wide: the done part full blocks.
std::string bar_line(const window_view& view, size_t width) {
  long long span = static_cast<long long>(view.progress_high) - view.progress_low;
  long long done = view.progress_pos - view.progress_low;
  size_t full =
      span > 0 ? static_cast<size_t>(static_cast<long long>(width) * std::max(done, 0LL) / span)
               : 0;
  full = std::min(full, width);
  return "\x1b[32m" + repeat("█", full) + "\x1b[0m" + repeat("░", width - full);
}

// The texts and check boxes ("[x]", "[ ]") of row `r` left to right, or
// empty when the row holds no check box.
std::string boxes_in_row(const window_view& view, size_t r) {
  std::vector<std::pair<LONG, std::string>> items;
  for (const window_box& box : view.boxes)
    if (box.row == static_cast<int>(r))
      items.emplace_back(box.box.left, box.ticked ? "[x]" : "[ ]");
  if (items.empty()) return {};
  const window_row& row = view.rows[r];
  for (size_t i = 0; i < row.texts.size(); ++i)
    items.emplace_back(row.text_left[i], utf16_to_utf8(row.texts[i]));
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + item.second;
  return out;
}

// The window as lines of text with escape sequences for the highlight
// (reverse video), the links (blue, underlined) and its progress bar, placed
// among the rows as it is in the window; its buttons on a line below.
std::string render(const window_view& view, bool keys_help, int& lines) {
  size_t link_width = 0;
  for (const window_row& row : view.rows)
    for (size_t i = 1; i < row.texts.size(); ++i)
      link_width = std::max(link_width, columns(utf16_to_utf8(row.texts[i])));
  size_t inner = static_cast<size_t>(std::min(terminal_width(), 100)) - 2;
  size_t text_width = link_width ? inner - link_width - 3 : inner;
  std::string out;
  lines = 0;
  std::string caption = " " + utf16_to_utf8(view.caption) + " ";
  out += "┌─" + fit(caption, std::min(columns(caption), inner - 1));
  out += repeat("─", inner - 1 - std::min(columns(caption), inner - 1)) + "┐\r\n";
  bool bar_drawn = !view.has_progress;
  auto draw_bar = [&] {
    out += "│  " + bar_line(view, inner - 4) + "  │\r\n";
    ++lines;
    bar_drawn = true;
  };
  for (size_t r = 0; r < view.rows.size(); ++r) {
    const window_row& row = view.rows[r];
    if (!bar_drawn && row.box.top >= view.progress_box.top) draw_bar();
    std::string main = row.texts.empty() ? "" : utf16_to_utf8(row.texts.front());
    std::string links;
    std::string with_boxes = boxes_in_row(view, r);
    if (!with_boxes.empty())
      main = with_boxes;  // a row of check boxes shows all its texts in place
    else
      for (size_t i = 1; i < row.texts.size(); ++i) links += utf16_to_utf8(row.texts[i]);
    out += "│";
    if (row.highlighted) out += "\x1b[7m";
    out += fit((row.highlighted ? "> " : "  ") + main, text_width);
    if (row.highlighted) out += "\x1b[0m";
    if (link_width) out += " │ \x1b[34;4m" + fit(links, link_width) + "\x1b[0m";
    out += "│\r\n";
    ++lines;
  }
  if (!bar_drawn) draw_bar();
  if (!view.buttons.empty()) {
    std::string buttons;
    for (const wstr& b : view.buttons) buttons += "[ " + utf16_to_utf8(b) + " ] ";
    out += "│" + fit("  " + buttons + (keys_help ? "" : " (Ctrl-C)"), inner) + "│\r\n";
    ++lines;
  }
  out += "└" + repeat("─", inner) + "┘\r\n";
  lines += 2;
  if (keys_help) {
    out += "  ↑/↓ move   Enter choose   Esc cancel\r\n";
    ++lines;
  }
  return out;
}

// Writes a block of `lines` lines, over the block drawn last when `replace`.
void draw_block(const std::string& text, int lines, bool replace) {
  std::string out = "\x1b[?25l";  // no cursor while a window is shown
  if (replace && drawn_lines > 0) out += "\x1b[" + std::to_string(drawn_lines) + "A\r\x1b[J";
  out += text;
  ssize_t unused = write(STDOUT_FILENO, out.data(), out.size());
  (void)unused;
  drawn_lines = lines;
}

void draw(HWND wnd) {
  int lines = 0;
  std::string text = render(read_window(wnd), true, lines);
  // The same window again: draw over its last drawing.
  draw_block(text, lines, wnd == drawn_window);
  drawn_window = wnd;
}

}  // namespace

bool terminal_available() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

bool terminal_answer_window() {
  HWND wnd = top_plugin_window();
  if (!wnd) return false;
  std::cout.flush();
  draw(wnd);
  return terminal_key_to(wnd);
}

bool terminal_key_to(HWND wnd) {
  int key = 0;
  if (enter_key_mode()) {
    while ((key = read_key()) == 0) {
    }
    restore_terminal();
  } else {
    key = -1;
  }
  if (key == -2) key = VK_ESCAPE;  // interrupted: the window is left as with Escape
  if (key < 0) return false;
  PostMessageW(wnd, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  return true;
}

void terminal_draw_windows(const std::vector<HWND>& windows, bool keys_help) {
  std::string text;
  int total = 0;
  for (size_t i = 0; i < windows.size(); ++i) {
    int lines = 0;
    text += render(read_window(windows[i]), keys_help && i + 1 == windows.size(), lines);
    total += lines;
  }
  std::cout.flush();
  draw_block(text, total, true);
  drawn_window = nullptr;
}

void terminal_view_done() {
  drawn_window = nullptr;
  drawn_lines = 0;
  const char show_cursor[] = "\x1b[?25h";
  ssize_t unused = write(STDOUT_FILENO, show_cursor, sizeof show_cursor - 1);
  (void)unused;
}
