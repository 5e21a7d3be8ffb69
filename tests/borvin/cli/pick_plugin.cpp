// A stand-in plug-in for testing borvin-host's `tag` command and terminal
// view without the real plug-in: it adds the three tagging items to a player
// submenu on every right-button release, and each item asks in the test
// window (pick_window.h) which of two players is meant, writes
// "<Side>FIDE" = 100 + the chosen row through host service 10014 and says
// so in a message window. "Пропустить" or Escape writes nothing.
// Its item "Добавить теги для всех игроков" runs a batch (batch_window.h)
// over the distinct names of all games: a name beginning with "?" is asked
// in a pick window (rows "NAME (1)", "NAME (2)", "Пропустить",
// "Остановить") and gets "<Side>FIDE" = 100 + the row; one beginning with "="
// counts as complete; any other gets 200 without asking.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batch_window.h"
#include "host/plugcommon.h"
#include "support/pick_window.h"

namespace {

THostValue host_object;
TSetTag set_tag;
TMessageLine message_line;
TMessageWindow message_window;
HWND main_wnd;
HMENU submenu;
WNDPROC previous_proc;
UINT white_id, black_id, both_id, all_id;

const char* name_of(int side) {
  int32_t number = *static_cast<int32_t*>(host_object(OBJ_CURRENT_GAME));
  int32_t* map = *static_cast<int32_t**>(host_object(OBJ_GAME_MAP));
  TGameRec* games = *static_cast<TGameRec**>(host_object(OBJ_GAME_TABLE));
  if (number < 0 || number >= dyn_length(map)) return nullptr;
  return games[map[number]].tags[side == 0 ? SLOT_WHITE : SLOT_BLACK].value;
}

int32_t current_row() {
  int32_t number = *static_cast<int32_t*>(host_object(OBJ_CURRENT_GAME));
  return (*static_cast<int32_t**>(host_object(OBJ_GAME_MAP)))[number];
}

wstr from_ansi(const char* text) {
  WCHAR out[256];
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, out, 256);
  return wstr(out, n > 0 ? static_cast<size_t>(n - 1) : 0);
}

void tag_side(int side) {
  const char* name = name_of(side);
  if (!name) return;
  INT row =
      pick_show(main_wnd, U16("Выбор игрока"),
                {from_ansi(name) + U16(" (1)"), from_ansi(name) + U16(" (2)"), U16("Пропустить")});
  if (row < 0 || row > 1) return;
  std::string tag = side == 0 ? "WhiteFIDE" : "BlackFIDE";
  std::string value = std::to_string(100 + row);
  set_tag(current_row(), tag.c_str(), value.c_str());
  void* lines = host_object(OBJ_MESSAGE_LINES);
  message_line(lines, nullptr);
  message_line(lines, from_ansi((tag + " " + value).c_str()).c_str());
  message_window(main_wnd, U16("Информация добавлена успешно"), -1, 0);
}

void WINAPI tag_white() {
  tag_side(0);
}
void WINAPI tag_black() {
  tag_side(1);
}
void WINAPI tag_both() {
  tag_side(0);
  tag_side(1);
}

// Every place (row, side) of each distinct name, "Anonymous..." left out.
std::map<std::string, std::vector<std::pair<int32_t, int>>> places;

void tag_places(const std::string& name, const std::string& value) {
  for (auto [row, side] : places[name])
    set_tag(row, side == 0 ? "WhiteFIDE" : "BlackFIDE", value.c_str());
}

int batch_step_for(const std::string& name) {
  if (name.rfind('=', 0) == 0) return 1;
  if (name.rfind('?', 0) != 0) {
    tag_places(name, "200");
    return 0;
  }
  wstr wide = from_ansi(name.c_str());
  INT row =
      pick_show(main_wnd, U16("Поиск в FIDE для ") + wide,
                {wide + U16(" (1)"), wide + U16(" (2)"), U16("Пропустить"), U16("Остановить")});
  if (row == 3) return 3;
  if (row < 0 || row == 2) return 2;
  tag_places(name, std::to_string(100 + row));
  return 0;
}

void WINAPI tag_all() {
  places.clear();
  TGameRec* games = *static_cast<TGameRec**>(host_object(OBJ_GAME_TABLE));
  for (int32_t row = 0; row < dyn_length(games); ++row)
    for (int side = 0; side < 2; ++side) {
      const char* name = games[row].tags[side == 0 ? SLOT_WHITE : SLOT_BLACK].value;
      std::string text = name ? name : "";
      if (text.rfind("Anonymous", 0) != 0) places[text].push_back({row, side});
    }
  std::vector<std::string> names;
  for (const auto& [name, where] : places) names.push_back(name);
  batch_run(main_wnd, names, batch_step_for);
}

void refill() {
  for (UINT id : {white_id, black_id, both_id}) RemoveMenu(submenu, id, MF_BYCOMMAND);
  const char* white = name_of(0);
  const char* black = name_of(1);
  if (!white || !black) return;
  InsertMenuW(submenu, 0, MF_BYPOSITION, white_id,
              (U16("Добавить теги для ") + from_ansi(white)).c_str());
  InsertMenuW(submenu, 1, MF_BYPOSITION, black_id,
              (U16("Добавить теги для ") + from_ansi(black)).c_str());
  InsertMenuW(submenu, 2, MF_BYPOSITION, both_id, U16("Добавить теги для обоих игроков"));
}

LRESULT CALLBACK main_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_RBUTTONUP) refill();
  return CallWindowProcW(previous_proc, wnd, msg, wparam, lparam);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void WINAPI
StartBorvinProc(THostResolver resolver) {
  pick_bind(resolver);
  batch_bind(resolver);
  host_object = reinterpret_cast<THostValue>(resolver(SVC_HOST_OBJECT));
  set_tag = reinterpret_cast<TSetTag>(resolver(SVC_SET_TAG));
  message_line = reinterpret_cast<TMessageLine>(resolver(SVC_MESSAGE_LINE));
  message_window = reinterpret_cast<TMessageWindow>(resolver(SVC_MESSAGE_WINDOW));
  auto handle = reinterpret_cast<THostHandle>(resolver(SVC_HOST_HANDLE));
  auto command = reinterpret_cast<TRegisterCommand>(resolver(SVC_COMMAND));
  main_wnd = (*static_cast<THostMainForm**>(host_object(OBJ_MAIN_WINDOW)))->handle;
  WORD record[4] = {};
  white_id = static_cast<UINT>(command(record, tag_white));
  black_id = static_cast<UINT>(command(record, tag_black));
  both_id = static_cast<UINT>(command(record, tag_both));
  all_id = static_cast<UINT>(command(record, tag_all));
  submenu = CreatePopupMenu();
  InsertMenuW(submenu, 0, MF_BYPOSITION, all_id, U16("Добавить теги для всех игроков"));
  InsertMenuW(static_cast<HMENU>(handle(9)), 57, MF_BYCOMMAND | MF_POPUP,
              reinterpret_cast<UINT_PTR>(submenu), U16("Больше об игроках"));
  previous_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(main_wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(main_proc)));
}

extern "C" __attribute__((visibility("default"))) void WINAPI StopBorvinProc() {
  if (previous_proc)
    SetWindowLongPtrW(main_wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc));
}
