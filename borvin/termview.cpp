// Terminal view of the plug-in's windows.
#include "termview.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "modal.h"
#include "services.h"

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
// here; -1 when input has ended.
int read_key() {
  unsigned char c;
  if (read(STDIN_FILENO, &c, 1) != 1) return -1;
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

// The window as lines of text with escape sequences for the highlight
// (reverse video) and the links (blue, underlined).
std::string render(const window_view& view, int& lines) {
  size_t link_width = 0;
  for (const window_row& row : view.rows)
    for (size_t i = 1; i < row.texts.size(); ++i)
      link_width = std::max(link_width, columns(utf16_to_utf8(row.texts[i])));
  size_t inner = static_cast<size_t>(std::min(terminal_width(), 100)) - 2;
  size_t text_width = link_width ? inner - link_width - 3 : inner;
  std::string out;
  std::string caption = " " + utf16_to_utf8(view.caption) + " ";
  out += "┌─" + fit(caption, std::min(columns(caption), inner - 1));
  out += repeat("─", inner - 1 - std::min(columns(caption), inner - 1)) + "┐\r\n";
  for (const window_row& row : view.rows) {
    std::string main = row.texts.empty() ? "" : utf16_to_utf8(row.texts.front());
    std::string links;
    for (size_t i = 1; i < row.texts.size(); ++i) links += utf16_to_utf8(row.texts[i]);
    out += "│";
    if (row.highlighted) out += "\x1b[7m";
    out += fit((row.highlighted ? "> " : "  ") + main, text_width);
    if (row.highlighted) out += "\x1b[0m";
    if (link_width) out += " │ \x1b[34;4m" + fit(links, link_width) + "\x1b[0m";
    out += "│\r\n";
  }
  out += "└" + repeat("─", inner) + "┘\r\n";
  out += "  ↑/↓ move   Enter choose   Esc cancel\r\n";
  lines = static_cast<int>(view.rows.size()) + 3;
  return out;
}

void draw(HWND wnd) {
  std::string out = "\x1b[?25l";  // no cursor while the window is shown
  // The same window again: draw over its last drawing.
  if (wnd == drawn_window && drawn_lines > 0)
    out += "\x1b[" + std::to_string(drawn_lines) + "A\r\x1b[J";
  int lines = 0;
  out += render(read_window(wnd), lines);
  ssize_t unused = write(STDOUT_FILENO, out.data(), out.size());
  (void)unused;
  drawn_window = wnd;
  drawn_lines = lines;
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
  int key = 0;
  if (enter_key_mode()) {
    while ((key = read_key()) == 0) {
    }
    restore_terminal();
  } else {
    key = -1;
  }
  if (key < 0) return false;
  PostMessageW(wnd, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
  return true;
}

void terminal_view_done() {
  drawn_window = nullptr;
  drawn_lines = 0;
  const char show_cursor[] = "\x1b[?25h";
  ssize_t unused = write(STDOUT_FILENO, show_cursor, sizeof show_cursor - 1);
  (void)unused;
}
