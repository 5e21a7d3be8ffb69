// The script runner: a table of actions, each a word and the rest of the
// line as its argument.
#include "script.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "filedialogs.h"
#include "mainwin.h"
#include "services.h"
#include "session.h"

namespace fs = std::filesystem;

namespace {

// State shared by the actions of one script: the folder relative file names resolve against, the
// stream print writes to, the messages shown but not yet matched by an expect, oldest first, and
// the current line for answers and errors.
struct script_context {
  std::string folder;
  std::ostream* out;
  std::deque<host_message> pending;  // message windows not yet expected
  int line = 0;                      // the line being run
};

using action_proc = bool (*)(script_context& ctx, std::string_view arg, std::string& message);

// CR is trimmed along with blanks because lines are split on '\n' alone, so files with CRLF
// endings keep a trailing '\r'; an all-blank line gives an empty view.
std::string_view trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Splits off the first word of `text`; `rest` gets the trimmed remainder.
std::string_view first_word(std::string_view text, std::string_view& rest) {
  text = trim(text);
  size_t blank = text.find_first_of(" \t");
  if (blank == std::string_view::npos) {
    rest = {};
    return text;
  }
  rest = trim(text.substr(blank));
  return text.substr(0, blank);
}

// At most nine digits, so n * 10 + digit stays below 1,000,000,000 and cannot overflow int32_t. An
// optional '-' only; "-" alone, "+5" or "12a" fail and leave `value` untouched.
bool parse_number(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  bool negative = text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 9) return false;
  int32_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  value = negative ? -n : n;
  return true;
}

// Relative names resolve against the script's folder rather than the working directory: folder
// "tests" and name "a.pgn" give "tests" joined with "a.pgn".
std::string resolve(const script_context& ctx, std::string_view name) {
  fs::path path{std::string(name)};
  return path.is_absolute() ? path.string() : (fs::path(ctx.folder) / path).string();
}

// Appends what take_messages returns, in order, behind messages still unmatched.
void collect_messages(script_context& ctx) {
  for (host_message& m : take_messages()) ctx.pending.push_back(std::move(m));
}

bool act_open(script_context& ctx, std::string_view arg, std::string& message) {
  if (arg.empty()) {
    message = "open: a PGN file name is needed";
    return false;
  }
  return open_games(resolve(ctx, arg), message);
}

// Any argument, even an empty one, goes straight to sort_view; the action always succeeds.
bool act_sort(script_context&, std::string_view arg, std::string&) {
  sort_view(host_games, arg);
  return true;
}

bool act_game(script_context&, std::string_view arg, std::string& message) {
  int32_t number;
  if (!parse_number(arg, number)) {
    message = "game: a game number is needed, not \"" + std::string(arg) + "\"";
    return false;
  }
  // Not checked against the table here; expect tag reports "no current game" when row_of_game
  // finds no row for it.
  host_games.current = number;
  return true;
}

bool act_rclick(script_context& ctx, std::string_view, std::string&) {
  right_button_release();
  // Messages the release caused are queued now, so a later expect sees them in the order shown.
  collect_messages(ctx);
  return true;
}

bool act_choose(script_context& ctx, std::string_view arg, std::string& message) {
  HMENU submenu = player_submenu();
  if (!submenu) {
    message = "choose: the plug-in added no submenu";
    return false;
  }
  int32_t position;
  // A numeric argument is used as the position directly; anything else is matched as a caption.
  if (!parse_number(arg, position)) {
    std::vector<menu_item> items = menu_items(submenu);
    wstr caption = utf8_to_utf16(arg);
    position = -1;
    // The first non-separator item with that exact caption wins, and its index counts separators
    // too, as a numeric position would.
    for (size_t i = 0; i < items.size() && position < 0; ++i)
      if (!items[i].separator && items[i].caption == caption) position = static_cast<int32_t>(i);
    if (position < 0) {
      message = "choose: the submenu has no item \"" + std::string(arg) + "\"";
      return false;
    }
  }
  bool chosen = choose_menu_item(submenu, position, message);
  // Messages are collected even when choosing fails, before the error gets its "choose: " prefix.
  collect_messages(ctx);
  if (!chosen) message = "choose: " + message;
  return chosen;
}

bool act_save(script_context& ctx, std::string_view arg, std::string& message) {
  // An empty argument passes an empty path to save_games.
  return save_games(arg.empty() ? std::string() : resolve(ctx, arg), message);
}

bool act_print(script_context& ctx, std::string_view arg, std::string& message) {
  if (arg != "menu") {
    message = "print: only \"print menu\" is known";
    return false;
  }
  return print_player_submenu(*ctx.out, message);
}

// "answer open FILE", "answer save FILE", "answer cancel": how the next file
// dialog not yet answered is answered.
bool act_answer(script_context& ctx, std::string_view arg, std::string& message) {
  std::string_view file;
  std::string_view what = first_word(arg, file);
  dialog_answer_kind kind;
  // cancel takes no file; open and save each require one.
  if (what == "cancel" && file.empty()) {
    kind = dialog_answer_kind::cancel;
  } else if ((what == "open" || what == "save") && !file.empty()) {
    kind = what == "open" ? dialog_answer_kind::open : dialog_answer_kind::save;
  } else {
    message = "answer: \"open FILE\", \"save FILE\" or \"cancel\" must follow";
    return false;
  }
  std::string path = kind == dialog_answer_kind::cancel ? std::string() : resolve(ctx, file);
  // The script line goes with the answer, so one left unused can be reported at the line that
  // queued it.
  return queue_dialog_answer(kind, path, ctx.line, message);
}

// A substring of the title or of any line matches; an empty text is found in every message.
bool message_has(const host_message& m, const wstr& text) {
  if (m.title.find(text) != wstr::npos) return true;
  for (const wstr& line : m.lines)
    if (line.find(text) != wstr::npos) return true;
  return false;
}

bool act_expect(script_context& ctx, std::string_view arg, std::string& message) {
  // Collected first, so messages from every earlier action are in the queue.
  collect_messages(ctx);
  std::string_view rest;
  std::string_view what = first_word(arg, rest);
  // Fails on the oldest pending message, and only its title is reported.
  if (what == "no" && rest == "message") {
    if (ctx.pending.empty()) return true;
    message = "expected no message, got \"" + utf16_to_utf8(ctx.pending.front().title) + "\"";
    return false;
  }
  if (what == "message" || what == "failure") {
    if (ctx.pending.empty()) {
      message = "expected a message with \"" + std::string(rest) + "\", none was shown";
      return false;
    }
    // Each message or failure expectation consumes exactly one message, oldest first, whether it
    // matches or not.
    host_message shown = std::move(ctx.pending.front());
    ctx.pending.pop_front();
    if (what == "failure" && !shown.failure) {
      message = "message \"" + utf16_to_utf8(shown.title) + "\" is not a failure";
      return false;
    }
    if (!message_has(shown, utf8_to_utf16(rest))) {
      message = "message \"" + utf16_to_utf8(shown.title) + "\" does not hold \"" +
                std::string(rest) + "\"";
      return false;
    }
    return true;
  }
  if (what == "tag") {
    std::string_view value;
    std::string_view name = first_word(rest, value);
    int32_t row = row_of_game(host_games, host_games.current);
    if (row < 0) {
      message = "expect tag: there is no current game";
      return false;
    }
    std::string actual = tag_value(host_games, row, name);
    // The actual value is Windows-1251 and the script's is UTF-8, so both are compared as UTF-16.
    if (ansi_to_utf16(actual) == utf8_to_utf16(value)) return true;
    message = "tag " + std::string(name) + " is \"" + utf16_to_utf8(ansi_to_utf16(actual)) +
              "\", not \"" + std::string(value) + "\"";
    return false;
  }
  message = "expect: \"message\", \"failure\", \"no message\" or \"tag\" must follow";
  return false;
}

struct action {
  const char* word;
  action_proc proc;
};
// Looked up by a linear scan of the first word; the words are distinct, so at most one entry
// matches.
const action actions[] = {
    {"open", act_open},     {"sort", act_sort},     {"game", act_game},
    {"rclick", act_rclick}, {"choose", act_choose}, {"save", act_save},
    {"expect", act_expect}, {"print", act_print},   {"answer", act_answer},
};

}  // namespace

bool run_script(std::string_view text, const std::string& name, const std::string& folder,
                std::ostream& out, std::string& message) {
  script_context ctx{folder, &out, {}};
  take_messages();  // only what this script causes and answers counts
  int unused_line;
  std::string unused;
  // Drops answers queued before this script; whether any were unused does not matter here.
  clear_dialog_answers(unused_line, unused);
  answer_file_dialogs();
  // An alias of ctx.line, so act_answer sees the line currently running.
  int& line_no = ctx.line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    // Blank and '#' lines are still counted, so reported numbers match the file's lines.
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    std::string_view arg;
    std::string_view word = first_word(line, arg);
    const action* found = nullptr;
    for (const action& a : actions)
      if (word == a.word) found = &a;
    std::string why;
    bool ok = false;
    if (!found) {
      why = "unknown action \"" + std::string(word) + "\"";
    } else {
      ok = found->proc(ctx, arg, why);
    }
    // A dialog answered wrongly fails the action during which it was shown.
    if (take_dialog_fault(why)) ok = false;
    // The error reads "name:line: why", as in "t.txt:7: unknown action \"jump\""; answers still
    // queued are dropped.
    if (!ok) {
      message = name + ":" + std::to_string(line_no) + ": " + why;
      clear_dialog_answers(unused_line, unused);
      return false;
    }
  }
  // After the last line, an answer no dialog took fails the script at the line that queued it.
  if (!clear_dialog_answers(unused_line, unused)) {
    message = name + ":" + std::to_string(unused_line) + ": " + unused;
    return false;
  }
  return true;
}

bool run_script_file(const std::string& path, std::ostream& out, std::string& message) {
  // Read in binary; the '\r' of CRLF lines is removed later by trim.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    message = path + ": cannot open the script";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string folder = fs::path(path).parent_path().string();
  // A bare file name has an empty parent, so "." makes relative names resolve against the current
  // directory.
  return run_script(text, path, folder.empty() ? "." : folder, out, message);
}
