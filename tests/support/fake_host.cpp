/*
 * Serves the host's side to a plug-in under test: resolve hands out the svc_ procedures, and each
 * one finds the single live fake_host through current(), then records the call or reads and
 * changes that host's fields. The constructor claims the single slot, registers the window classes
 * once per process, creates the main window and its menu, and lays out an empty game table; the
 * destructor gives the slot up again. Games are kept twice: as fake_game values, and as the
 * header-prefixed arrays and strings that rebuild lays out in blocks, whose addresses object()
 * hands to the plug-in. run_window, dispatch_waiting and next_tick drive plug-in windows through
 * the winapi message queue and clock.
 */
#include "support/fake_host.h"

#include <winapi_ext.h>

#include <cstring>
#include <stdexcept>

namespace {

// The one host that the services and host_main_proc go to. The constructor sets it and the
// destructor clears it, so current() throws while no host lives.
fake_host* active = nullptr;

// Host dynamic arrays and strings: elements start 16 bytes into their block
// (aligned for pointers), the 32-bit count stands in the 4 bytes before them.
constexpr size_t HEADER = 16;

// Copies count items into a new block owned by blocks and returns the first item, with the count
// in the 4 bytes just before it. Example: 3 slots give a block of 16 + 3*sizeof(TTagSlot) bytes,
// with 3 stored at offsets 12 to 15. Moving the unique_ptr into the vector leaves the bytes where
// they are, so the returned pointer stays valid while blocks lives.
template <class T>
T* make_dyn(std::vector<std::unique_ptr<unsigned char[]>>& blocks, const T* items, size_t count,
            size_t extra_bytes = 0) {
  // Zero-filled, so a string ends in its terminator.
  auto block = std::make_unique<unsigned char[]>(HEADER + count * sizeof(T) + extra_bytes);
  int32_t n = static_cast<int32_t>(count);
  std::memcpy(block.get() + HEADER - 4, &n, 4);
  // An empty array copies nothing, and its block is just the header plus extra_bytes.
  if (count) std::memcpy(block.get() + HEADER, items, count * sizeof(T));
  T* first = reinterpret_cast<T*>(block.get() + HEADER);
  blocks.push_back(std::move(block));
  return first;
}

// A host string: count, bytes, terminating zero.
char* make_text(std::vector<std::unique_ptr<unsigned char[]>>& blocks, const std::string& s) {
  // The extra byte is the zero terminator, which the count leaves out: "Event" is stored as count
  // 5, then its five bytes, then 0.
  return make_dyn(blocks, s.data(), s.size(), 1);
}

// ---- services --------------------------------------------------------------

HANDLE WINAPI svc_host_handle(INT n) {
  fake_host& h = fake_host::current();
  // Only numbers 1 and 9 give a handle, the main window and the host menu; any other number gives
  // null.
  if (n == 1) return h.main_window;
  if (n == 9) return h.host_menu;
  return nullptr;
}

// Gives the address of the matching field, so the plug-in reads live values that a test may change
// between calls. Numbers with no field share one 256-byte zero block, which reads as a zeroed
// LOGFONTA or as a zero colour or size.
void* WINAPI svc_appearance(INT n) {
  static unsigned char zeros[256] = {};
  fake_host::appearance_values& a = fake_host::current().appearance;
  switch (n) {
    case 18:
      return &a.highlight_back;
    case 19:
      return &a.highlight_text;
    case 20:
      return &a.top;
    case 21:
      return &a.bottom;
    case 22:
      return &a.left;
    case 23:
      return &a.right;
    case 32:
      return &a.check_height;
    case 33:
      return &a.check_width;
    case 37:
      return &a.text_font;
    case 39:
      return &a.caption_font;
    case 49:
      return &a.separator;
    default:
      return zeros;
  }
}

void* WINAPI svc_object(INT n) {
  return fake_host::current().object(n);
}

INT WINAPI svc_register_command(WORD* record, TCommandProc proc) {
  fake_host& h = fake_host::current();
  // Ids count up from 1000 in registration order, shared with svc_register_command_ex: the third
  // command registered gets 1002. Of the plug-in's record only word 1 is kept.
  INT id = 1000 + static_cast<INT>(h.commands.size());
  h.commands.push_back({id, proc, record[1], std::nullopt});
  return id;
}

INT WINAPI svc_register_command_ex(WORD* record, INT kind, TCommandProc proc) {
  fake_host& h = fake_host::current();
  INT id = 1000 + static_cast<INT>(h.commands.size());
  // Same id sequence as svc_register_command, but the kind is kept, which tells the two services
  // apart in commands.
  h.commands.push_back({id, proc, record[1], kind});
  return id;
}

INT WINAPI svc_register_receiver(LPCWSTR name, TReceiverProc proc) {
  fake_host& h = fake_host::current();
  // Only the latest receiver is kept, and receiver_result comes back unchanged, high bits
  // included.
  h.receiver_name = name;
  h.receiver = proc;
  return h.receiver_result;
}

void WINAPI svc_set_tag(INT row, LPCSTR tag, LPCSTR value) {
  fake_host& h = fake_host::current();
  // The call is recorded before anything changes. row indexes games directly, not through map, and
  // at() throws for a row past the end.
  h.set_tag_calls.push_back({row, tag, value});
  fake_game& g = h.games.at(static_cast<size_t>(row));
  std::string name = tag;
  // White and Black replace their own fields. Any other tag overwrites every extra entry with that
  // name, or is appended at the end when none has it.
  if (name == "White") {
    g.white = value;
  } else if (name == "Black") {
    g.black = value;
  } else {
    bool found = false;
    for (auto& [n, v] : g.extra) {
      if (n == name) v = value, found = true;
    }
    if (!found) g.extra.emplace_back(name, value);
  }
  // Lays the table out anew so that table_ptr and tag() show the change.
  h.rebuild();
}

void WINAPI svc_message_line(void* list, LPCWSTR line) {
  fake_host& h = fake_host::current();
  // Only the address of message_list_tag is accepted as the list; object() hands it out as
  // OBJ_MESSAGE_LINES.
  if (list != &h.message_list_tag) throw std::logic_error("10012 with a foreign list");
  // A null line empties the current list and is logged as nullopt. Any other line is appended both
  // to the log and to the list.
  if (line) {
    h.message_line_calls.emplace_back(wstr(line));
    h.message_lines.emplace_back(line);
  } else {
    h.message_line_calls.emplace_back(std::nullopt);
    h.message_lines.clear();
  }
}

INT WINAPI svc_message_window(HWND owner, LPCWSTR title, INT minus_one, BYTE failure) {
  fake_host& h = fake_host::current();
  // The record holds its own copy of the current lines, so a later clearing of the list leaves it
  // unchanged; the service always answers 1.
  h.message_windows.push_back({owner, title, minus_one, failure, h.message_lines});
  return 1;
}

void WINAPI svc_fetch_url(LPCSTR url, INT receiver_id) {
  fake_host::current().fetches.push_back({url, receiver_id});
}
INT WINAPI svc_modal_window(LPCWSTR caption, INT zero1, INT zero2, INT width, INT height,
                            HWND parent, WNDPROC proc, TPaintProc paint) {
  fake_host& h = fake_host::current();
  fake_host::modal_window_call call = {caption, zero1, zero2, width, height, parent, proc, paint};
  h.modal_windows.push_back(call);
  // The call is recorded before the handler runs, so the handler already finds it in
  // modal_windows.
  return h.on_modal_window ? h.on_modal_window(call) : -1;
}
LRESULT WINAPI svc_default_handling(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  fake_host& h = fake_host::current();
  auto painted = h.plugin_paints.find(wnd);
  // Only WM_PAINT for a window that run_window registered with a non-null paint procedure is
  // painted here, into the BeginPaint DC. Every other message and window goes to DefWindowProcW.
  if (msg == WM_PAINT && painted != h.plugin_paints.end() && painted->second) {
    PAINTSTRUCT ps = {};
    HDC dc = BeginPaint(wnd, &ps);
    painted->second(wnd, dc);
    EndPaint(wnd, &ps);
    return 0;
  }
  return DefWindowProcW(wnd, msg, wparam, lparam);
}
void WINAPI svc_host_paint(HWND, HDC) {
  ++fake_host::current().host_paint_calls;
}
void WINAPI svc_register_button(TButInf* button, LPCWSTR caption) {
  fake_host::current().buttons.push_back({button, caption});
}
void WINAPI svc_create_check_box(TCheckInf* box, INT x, INT y, HWND parent) {
  fake_host::current().check_boxes.push_back({box, x, y, parent});
}
void WINAPI svc_tags_changed(INT) {
  ++fake_host::current().tags_changed_calls;
}

// The host's own procedure of its main window.
LRESULT CALLBACK host_main_proc(HWND wnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // For the main window of a live host, WM_RBUTTONUP and every message from WM_USER up are
  // recorded and answered with window_result; all others get default handling.
  if (active && wnd == active->main_window && (msg == WM_RBUTTONUP || msg >= WM_USER)) {
    active->main_window_messages.push_back({msg, wparam, lparam});
    return active->window_result;
  }
  return DefWindowProcW(wnd, msg, wparam, lparam);
}

const WCHAR MAIN_CLASS[] = u"FakeBorvinMain";
const WCHAR PLUGIN_CLASS[] = u"FakeBorvinPluginWindow";
// The host's class of host-drawn buttons; here they draw nothing.
const WCHAR BUTTON_CLASS[] = u"knop";

}  // namespace

void* WINAPI fake_host::resolve(INT service) {
  fake_host& h = current();
  // Every number asked for is recorded, including numbers with no service, which give null.
  // SVC_SET_TAG also gives null while offer_set_tag is false.
  h.resolved.push_back(service);
  switch (service) {
    case SVC_HOST_HANDLE:
      return reinterpret_cast<void*>(svc_host_handle);
    case SVC_APPEARANCE:
      return reinterpret_cast<void*>(svc_appearance);
    case SVC_HOST_OBJECT:
      return reinterpret_cast<void*>(svc_object);
    case SVC_COMMAND:
      return reinterpret_cast<void*>(svc_register_command);
    case SVC_COMMAND_EX:
      return reinterpret_cast<void*>(svc_register_command_ex);
    case SVC_RECEIVER:
      return reinterpret_cast<void*>(svc_register_receiver);
    case SVC_BUTTON:
      return reinterpret_cast<void*>(svc_register_button);
    case SVC_MESSAGE_LINE:
      return reinterpret_cast<void*>(svc_message_line);
    case SVC_SET_TAG:
      return h.offer_set_tag ? reinterpret_cast<void*>(svc_set_tag) : nullptr;
    case SVC_MODAL_WINDOW:
      return reinterpret_cast<void*>(svc_modal_window);
    case SVC_DEFAULT_HANDLING:
      return reinterpret_cast<void*>(svc_default_handling);
    case SVC_HOST_PAINT:
      return reinterpret_cast<void*>(svc_host_paint);
    case SVC_CHECK_BOX:
      return reinterpret_cast<void*>(svc_create_check_box);
    case SVC_TAGS_CHANGED:
      return reinterpret_cast<void*>(svc_tags_changed);
    case SVC_FETCH_URL:
      return reinterpret_cast<void*>(svc_fetch_url);
    case SVC_MESSAGE_WINDOW:
      return reinterpret_cast<void*>(svc_message_window);
    default:
      return nullptr;
  }
}

fake_host::fake_host() {
  // Throws before active changes, so a second host leaves the first in place.
  if (active) throw std::logic_error("one fake host at a time");
  active = this;
  // Registration happens once per process because the classes outlive each host. The plugin class
  // starts with DefWindowProcW, and run_window swaps in the plug-in's procedure after creating
  // each window.
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = host_main_proc;
    wc.lpszClassName = MAIN_CLASS;
    RegisterClassW(&wc);
    WNDCLASSW plugin = {};
    plugin.lpfnWndProc = DefWindowProcW;
    plugin.lpszClassName = PLUGIN_CLASS;
    RegisterClassW(&plugin);
    WNDCLASSW button = {};
    button.lpfnWndProc = DefWindowProcW;
    button.lpszClassName = BUTTON_CLASS;
    RegisterClassW(&button);
    registered = true;
  }
  main_window = CreateWindowExW(0, MAIN_CLASS, u"Borvin", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
  // This is the handle field the plug-in reaches through form_ref, object OBJ_MAIN_WINDOW.
  form.handle = main_window;
  host_menu = CreateMenu();
  appearance.text_font.lfHeight = 20;
  appearance.caption_font.lfHeight = 24;
  appearance.caption_font.lfWeight = FW_BOLD;
  AppendMenuW(host_menu, MF_STRING, 56, u"Before");
  AppendMenuW(host_menu, MF_STRING, 57, u"Anchor");
  AppendMenuW(host_menu, MF_STRING, 58, u"After");
  // With no games yet, both table_ptr and map_ptr come out null.
  rebuild();
}

fake_host::~fake_host() {
  DestroyWindow(main_window);
  DestroyMenu(host_menu);
  active = nullptr;
}

INT fake_host::run_window(const modal_window_call& call, const std::function<void(HWND)>& user) {
  // Saves the result cell and the current plug-in window, so a window opened by user inside
  // another one starts from its own NO_RESULT. Example: the outer window waits at NO_RESULT; the
  // inner one stores 1, run_window gives 1, and the outer window sees NO_RESULT again.
  const int32_t outer_result = result_cell;
  const HWND outer_window = plugin_window;
  const TPaintProc outer_paint = plugin_paint;
  result_cell = NO_RESULT;
  HWND wnd = CreateWindowExW(0, PLUGIN_CLASS, call.caption.c_str(), WS_POPUP, 0, 0, call.width,
                             call.height, call.parent, nullptr, nullptr, nullptr);
  // The procedure is replaced only after creation, so the plug-in's procedure misses the creation
  // messages. It does receive WM_SHOWWINDOW from ShowWindow, and WM_PAINT from UpdateWindow.
  SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(call.proc));
  plugin_window = wnd;
  plugin_paint = call.paint;
  // This entry is what lets svc_default_handling paint the window.
  plugin_paints[wnd] = call.paint;
  ShowWindow(wnd, SW_SHOW);
  UpdateWindow(wnd);
  user(wnd);
  DestroyWindow(wnd);
  plugin_paints.erase(wnd);
  // Read before the outer value is restored on the next line.
  const int32_t result = result_cell;
  result_cell = outer_result;
  plugin_window = outer_window;
  plugin_paint = outer_paint;
  return result;
}

void fake_host::dispatch_waiting() {
  MSG msg = {};
  // Loops until the queue is empty, so messages posted while dispatching are handled in the same
  // call.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool fake_host::next_tick() {
  DWORD wait = 0;
  // The clock moves by exactly the wait until the earliest timer, so one tick handles that timer.
  // When no timer is set, nothing is dispatched.
  if (!winapi_time_to_next_timer(&wait)) return false;
  winapi_advance_clock(wait);
  dispatch_waiting();
  return true;
}

void fake_host::click_check_box(size_t i) {
  TCheckInf* box = check_boxes.at(i).box;
  // Any state other than 1, including 0, becomes 1, and 1 becomes 2. The procedure runs
  // afterwards, so it reads the new state.
  box->state = box->state == 1 ? 2 : 1;
  if (box->proc) box->proc();
}

fake_host& fake_host::current() {
  if (!active) throw std::logic_error("no fake host");
  return *active;
}

void fake_host::set_games(const std::vector<fake_game>& new_games, std::vector<int32_t> new_map) {
  games = new_games;
  if (new_map.empty()) {
    // An empty map becomes the identity: 3 games give {0, 1, 2}.
    for (size_t i = 0; i < games.size(); ++i) new_map.push_back(static_cast<int32_t>(i));
  }
  map = std::move(new_map);
  rebuild();
}

void fake_host::set_map(std::vector<int32_t> new_map) {
  // The games stay as they are; rebuild lays them out again along with the new map, without
  // checking its rows against the table.
  map = std::move(new_map);
  rebuild();
}

void fake_host::rebuild() {
  // Old blocks stay alive: the plug-in must not keep pointers across calls,
  // but a test may still hold one it read in the same step.
  std::vector<TGameRec> records;
  for (const fake_game& g : games) {
    // Each game gets the seven roster tags in fixed order, with White and Black from the game and
    // the rest fixed defaults, then its extra tags. A roster name set through svc_set_tag lands in
    // extra, so it appears twice, and tag() finds the default first.
    const char* roster[ROSTER_SLOTS][2] = {{"Event", "?"}, {"Site", "?"}, {"Date", "????.??.??"},
                                           {"Round", "?"}, {"White", ""}, {"Black", ""},
                                           {"Result", "*"}};
    std::vector<TTagSlot> slots;
    for (int i = 0; i < ROSTER_SLOTS; ++i) {
      std::string value = i == SLOT_WHITE ? g.white : i == SLOT_BLACK ? g.black : roster[i][1];
      slots.push_back({make_text(blocks, roster[i][0]), make_text(blocks, value)});
    }
    for (const auto& [name, value] : g.extra) {
      slots.push_back({make_text(blocks, name), make_text(blocks, value)});
    }
    // Only tags is filled; the other fields of the record stay zero.
    TGameRec rec = {};
    rec.tags = make_dyn(blocks, slots.data(), slots.size());
    records.push_back(rec);
  }
  // An empty table or map becomes a null pointer, not a zero-count array.
  table_ptr = records.empty() ? nullptr : make_dyn(blocks, records.data(), records.size());
  map_ptr = map.empty() ? nullptr : make_dyn(blocks, map.data(), map.size());
}

void* fake_host::object(INT n) {
  // While objects_throw is set, every number throws before it is looked at.
  if (objects_throw) throw std::runtime_error("host object " + std::to_string(n) + " failed");
  // Each case gives the address of a field, so the plug-in's writes land in this host. The table
  // and map give the address of their pointer, so the plug-in sees arrays laid out later by
  // rebuild. Unknown numbers throw.
  switch (n) {
    case OBJ_MOUSE_PASS:
      return &mouse_pass;
    case OBJ_RESULT_CELL:
      return &result_cell;
    case OBJ_BUTTON_TEMPLATES:
      return button_templates;
    case OBJ_CURRENT_GAME:
      return &current_game;
    case OBJ_MAIN_WINDOW:
      return &form_ref;
    case OBJ_GAME_MAP:
      return &map_ptr;
    case OBJ_SCREEN_X:
      return &screen_x;
    case OBJ_SCREEN_Y:
      return &screen_y;
    case OBJ_MESSAGE_LINES:
      return &message_list_tag;
    case OBJ_GAME_TABLE:
      return &table_ptr;
    default:
      throw std::logic_error("unknown host object " + std::to_string(n));
  }
}

std::string fake_host::tag(int32_t row, const std::string& name) const {
  // Reads the laid-out table, not games, so it shows what the plug-in sees. The first slot with
  // the name wins, and an absent tag gives an empty string.
  const TTagSlot* slots = table_ptr[row].tags;
  for (int32_t i = 0; i < dyn_length(slots); ++i) {
    if (name == slots[i].name) return slots[i].value;
  }
  return {};
}

std::vector<std::string> menu_texts(HMENU menu) {
  std::vector<std::string> items;
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    // A separator is detected from its state, before any text is read.
    if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) {
      items.push_back("----");
      continue;
    }
    WCHAR text[512] = {};
    // Text beyond 511 units is cut off by the buffer.
    GetMenuStringW(menu, static_cast<UINT>(i), text, 512, MF_BYPOSITION);
    items.push_back(utf8(text));
  }
  return items;
}

std::string utf8(const wstr& text) {
  return winapi_utf16_to_utf8(text);
}

wstr utf16(const std::string& utf8_text) {
  return winapi_utf8_to_utf16(utf8_text);
}

std::string cp1251(const std::string& utf8_text) {
  wstr wide = utf16(utf8_text);
  // Any non-ASCII unit outside U+0400 to U+0491 throws before conversion. A letter inside that
  // range that code page 1251 cannot map is caught afterwards through used_default.
  for (WCHAR c : wide)
    if (c >= 0x80 && (c < 0x400 || c > 0x491))
      throw std::invalid_argument("neither Cyrillic nor ASCII");
  // Returns early because WideCharToMultiByte fails when given zero units.
  if (wide.empty()) return {};
  const int units = static_cast<int>(wide.size());
  BOOL used_default = FALSE;
  // The first call only measures the output, and the second fills it.
  int bytes = WideCharToMultiByte(1251, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(1251, 0, wide.data(), units, out.data(), bytes, nullptr, &used_default);
  if (used_default) throw std::invalid_argument("a Cyrillic letter Windows-1251 lacks");
  return out;
}
