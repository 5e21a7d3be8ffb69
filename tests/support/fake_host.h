// An in-process stand-in for the Borvin host, for the plug-in's tests: a
// resolver serving the host services, host objects in the memory layout the
// plug-in reads (dynamic arrays and strings with their 32-bit count before
// the first element), a real main window (winapi) with a menu holding
// command 57, and a record of the calls the plug-in makes.
//
// Host services are plain procedures, so there is one fake host at a time:
// construct it in a test fixture; the plug-in's services go to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/plugcommon.h"

struct fake_game {
  fake_game(std::string white_name, std::string black_name,
            std::vector<std::pair<std::string, std::string>> extra_tags = {})
      : white(std::move(white_name)), black(std::move(black_name)), extra(std::move(extra_tags)) {}
  std::string white;
  std::string black;
  // Tags after the seven roster tags, in order.
  std::vector<std::pair<std::string, std::string>> extra;
};

struct fake_host {
  fake_host();
  ~fake_host();
  fake_host(const fake_host&) = delete;
  fake_host& operator=(const fake_host&) = delete;

  // The host that services currently go to.
  static fake_host& current();

  // ---- configuration ----
  bool offer_set_tag = true;         // false: the resolver has no service 10014
  INT receiver_result = 0x00070005;  // what 10009 returns (high bits must be dropped)
  bool objects_throw = false;        // 10005 throws, as a failing host call would

  // Replaces the game table. map: game number -> game row (identity when empty).
  void set_games(const std::vector<fake_game>& games, std::vector<int32_t> map = {});
  // Replaces only the map of host object 60 (may disagree with the table).
  void set_map(std::vector<int32_t> map);
  int32_t current_game = -1;  // host object 42

  // ---- the host's side, as the plug-in sees it ----
  HWND main_window = nullptr;
  HMENU host_menu = nullptr;     // holds commands 56, 57 and 58
  LRESULT window_result = 4711;  // what the host's own window procedure returns

  // Value of a tag in a game row as the host holds it now (empty if absent).
  std::string tag(int32_t row, const std::string& name) const;

  // ---- recorded calls ----
  std::vector<INT> resolved;  // service numbers asked of the resolver, in order
  struct command_registration {
    INT id;
    TCommandProc proc;
    WORD second_word;
    std::optional<INT> kind;  // set for 10007
  };
  std::vector<command_registration> commands;
  wstr receiver_name;
  TReceiverProc receiver = nullptr;
  struct tag_call {
    INT row;
    std::string tag;
    std::string value;
  };
  std::vector<tag_call> set_tag_calls;
  std::vector<std::optional<wstr>> message_line_calls;  // nullopt: the list was emptied
  std::vector<wstr> message_lines;                      // the list as it is now
  struct message_window_call {
    HWND owner;
    wstr title;
    INT minus_one;
    BYTE failure;
    std::vector<wstr> lines;
  };
  std::vector<message_window_call> message_windows;
  struct window_message {
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
  };
  std::vector<window_message> main_window_messages;  // seen by the host's own procedure
  int tags_changed_calls = 0;                        // service 52
  struct fetch_call {
    std::string url;
    INT receiver_id;
  };
  std::vector<fetch_call> fetches;  // service 79; nothing is fetched
  int host_paint_calls = 0;         // service 39
  struct button_registration {
    TButInf* button;  // the plug-in's record, as registered
    wstr caption;
  };
  std::vector<button_registration> buttons;  // service 10011; the class is "knop"
  struct check_box {
    TCheckInf* box;  // the plug-in's record, as registered
    INT x, y;        // client coordinates in `parent`
    HWND parent;
  };
  std::vector<check_box> check_boxes;  // service 40, in the order created
  // A click on check box i as the host handles it: the state flips between
  // ticked (1) and clear (2), then the box's procedure runs.
  void click_check_box(size_t i);

  // ---- plug-in windows (service 37) ----
  struct modal_window_call {
    wstr caption;
    INT zero1, zero2, width, height;
    HWND parent;
    WNDPROC proc;
    TPaintProc paint;
  };
  std::vector<modal_window_call> modal_windows;
  // Stands in for the user of a plug-in window: gets the call (already
  // recorded) and gives what service 37 returns. Without it, 37 returns -1.
  std::function<INT(const modal_window_call&)> on_modal_window;

  // Runs a plug-in window as service 37 does, for an on_modal_window
  // handler: creates it at the call's extent under the parent, shows it (so
  // it gets WM_SHOWWINDOW) and lets it paint; then `user` acts on it (sends
  // input) and the window is destroyed. Gives what the plug-in stored into
  // the result cell, or NO_RESULT when it stored nothing. The host's default
  // handling (38) paints the window with BeginPaint, 39 and its paint procedure.
  // Windows may nest (a window opened by `user`'s actions on another); each
  // has its own result, and the outer one's is restored when the inner ends.
  INT run_window(const modal_window_call& call, const std::function<void(HWND)>& user);
  // The host's message loop while plug-in windows run: dispatches every
  // message waiting now, without moving winapi's clock.
  void dispatch_waiting();
  // Moves winapi's clock on to the next timer and dispatches what is waiting
  // then (that timer's WM_TIMER among it). False when no timer is set.
  bool next_tick();
  // Whether the running window has stored its result.
  bool window_ended() const { return result_cell != NO_RESULT; }
  static constexpr INT NO_RESULT = INT32_MIN;
  HWND plugin_window = nullptr;  // the innermost window run_window runs
  TPaintProc plugin_paint = nullptr;
  std::map<HWND, TPaintProc> plugin_paints;  // every window run_window runs now

  // Appearance values (service 10002); any other number gives zeros.
  struct appearance_values {
    COLORREF highlight_back = RGB(10, 36, 106);      // 18
    COLORREF highlight_text = RGB(255, 255, 0);      // 19
    INT top = 30, bottom = 12, left = 8, right = 6;  // 20-23
    INT check_height = 17, check_width = 15;         // 32, 33
    LOGFONTA text_font = {};                         // 37
    LOGFONTA caption_font = {};                      // 39
    COLORREF separator = RGB(160, 160, 160);         // 49
  } appearance;

  // ---- host objects ----
  BYTE mouse_pass = 0;              // 8
  int32_t result_cell = 0;          // 14
  BYTE button_templates[440] = {};  // 15
  int32_t screen_x = -1;            // 96
  int32_t screen_y = -1;            // 97
  int message_list_tag = 0;         // 98: its address identifies the list

  // The resolver handed to StartBorvinProc.
  static void* WINAPI resolve(INT service);

  // Object 45: a reference to the form object, whose field at offset 32 is the
  // main window's handle.
  THostMainForm form{};
  THostMainForm* form_ref = &form;

  // Game table memory (object 102) and map (object 60); rebuilt on change.
  std::vector<fake_game> games;
  std::vector<int32_t> map;
  TGameRec* table_ptr = nullptr;
  int32_t* map_ptr = nullptr;
  std::vector<std::unique_ptr<unsigned char[]>> blocks;  // owns every host array and string

  void rebuild();
  void* object(INT n);
};

// Contents of a menu, one entry per item: its caption in UTF-8, or "----"
// for a separator.
std::vector<std::string> menu_texts(HMENU menu);

// UTF-16 -> UTF-8 and back, for readable expectations.
std::string utf8(const wstr& text);
wstr utf16(const std::string& utf8_text);

// Windows-1251 bytes of a UTF-8 text (Cyrillic and ASCII only; throws
// std::invalid_argument for any other character or a letter 1251 lacks).
std::string cp1251(const std::string& utf8_text);
