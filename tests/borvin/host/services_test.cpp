// Host services, host objects, the main window and UI scripts, in process.
// A small fake plug-in in this file registers a command through the
// resolver, as a real one does, so the path from a chosen menu item to the
// game table and the message window is exercised without any plug-in file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <commdlg.h>

#include "cli/script.h"
#include "host/mainwin.h"
#include "host/services.h"
#include "host/session.h"
#include "winapi_ext.h"

namespace {

// Casts whatever host_resolver returns for service number n to the function type F the caller
// names. The resolver returns nullptr for numbers it does not serve, so the caller must know that
// n is served before calling the result.
template <class F>
F service(INT n) {
  return reinterpret_cast<F>(host_resolver(n));
}

// What the fake plug-in's command does: sets WhiteElo of the current game
// and reports it in a message window.
void WINAPI tag_white_command() {
  // The current-game object holds a view row, and the game-map object holds a pointer to the map
  // array. map[number] turns that row into the game index SVC_SET_TAG takes, so the tag lands on
  // the game the user sees selected even when the view is sorted.
  int32_t number = *static_cast<int32_t*>(service<THostValue>(SVC_HOST_OBJECT)(OBJ_CURRENT_GAME));
  int32_t* map = *static_cast<int32_t**>(service<THostValue>(SVC_HOST_OBJECT)(OBJ_GAME_MAP));
  service<TSetTag>(SVC_SET_TAG)(map[number], "WhiteElo", "2400");
  void* lines = service<THostValue>(SVC_HOST_OBJECT)(OBJ_MESSAGE_LINES);
  // Each report starts with a null line before its text lines. The shown message still holds only
  // the two lines that follow it.
  service<TMessageLine>(SVC_MESSAGE_LINE)(lines, nullptr);
  service<TMessageLine>(SVC_MESSAGE_LINE)(lines, U16("Elo added"));
  service<TMessageLine>(SVC_MESSAGE_LINE)(lines, U16("OK"));
  // The title becomes the first printed line, "message: " plus the title; each text line follows,
  // indented by two spaces.
  service<TMessageWindow>(SVC_MESSAGE_WINDOW)(nullptr, U16("Tagged \u0438\u0433\u0440\u043e\u043a"),
                                              -1, 0);
}

// The fake plug-in's file commands: ask for a file as the real one does and
// report the answer: the chosen name, or that the dialog was cancelled.
void ask_for_file(bool save) {
  // Zeroed, so the dialog starts with no file name. On success it receives the chosen path, which
  // is then reported as the message line.
  WCHAR file[MAX_PATH] = {};
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = save ? U16("Save list") : U16("Open list");
  // The flag decides what a queued script answer must satisfy: an open answer naming a file that
  // does not exist is rejected because of OFN_FILEMUSTEXIST.
  ofn.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
  // FALSE both when the script answers cancel and when no answer is queued. In both cases
  // "cancelled" is reported instead of a name.
  BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  void* lines = service<THostValue>(SVC_HOST_OBJECT)(OBJ_MESSAGE_LINES);
  service<TMessageLine>(SVC_MESSAGE_LINE)(lines, nullptr);
  service<TMessageLine>(SVC_MESSAGE_LINE)(lines, chosen ? file : U16("cancelled"));
  // The dialog's own title is reused as the message title, so a script line such as "expect
  // message Open list" can match it.
  service<TMessageWindow>(SVC_MESSAGE_WINDOW)(nullptr, ofn.lpstrTitle, -1, 0);
}
void WINAPI open_list_command() {
  ask_for_file(false);
}
void WINAPI save_list_command() {
  ask_for_file(true);
}

// Each test gets a new main window, message output captured in printed_, and its own temporary
// folder. The folder name holds the process id and the test name, so concurrent runs and tests do
// not share files.
class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    ASSERT_TRUE(create_main_window(message)) << message;
    set_message_output(&printed_);
    dir_ = std::filesystem::temp_directory_path() /
           ("host_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // Undone roughly in reverse of SetUp. reset_host_services runs after the window is gone, so
  // commands registered by one test are not carried into the next.
  void TearDown() override {
    set_message_output(nullptr);
    destroy_main_window();
    reset_host_services();
    std::filesystem::remove_all(dir_);
  }
  // Registers the fake plug-in's command in a submenu before item 57.
  void install_fake_plugin() {
    // Inserting by command id places the "Players" submenu in whichever menu holds
    // HOST_COMMAND_57, just before that item.
    HMENU host = static_cast<HMENU>(service<THostHandle>(SVC_HOST_HANDLE)(9));
    ASSERT_NE(host, nullptr);
    HMENU sub = CreatePopupMenu();
    WORD record[4] = {};
    // The id returned for the command becomes the menu item's id. Choosing the item is how control
    // reaches tag_white_command.
    INT id = service<TRegisterCommand>(SVC_COMMAND)(record, tag_white_command);
    AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(id), U16("Tag White"));
    // The separator gives tests a second item at index 1 that runs no command.
    AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
    ASSERT_TRUE(InsertMenuW(host, HOST_COMMAND_57, MF_BYCOMMAND | MF_POPUP,
                            reinterpret_cast<UINT_PTR>(sub), U16("Players")));
  }
  // Adds "Open list..." and "Save list..." to the fake plug-in's submenu.
  void add_file_commands() {
    // Needs install_fake_plugin to have run first; without the submenu the assertion stops the
    // test. The new items follow the separator, at indices 2 and 3.
    HMENU sub = player_submenu();
    ASSERT_NE(sub, nullptr);
    WORD record[4] = {};
    // The same record serves both registrations; each call returns its own id, and that id routes
    // its menu item to its own command.
    INT open_id = service<TRegisterCommand>(SVC_COMMAND)(record, open_list_command);
    INT save_id = service<TRegisterCommand>(SVC_COMMAND)(record, save_list_command);
    AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(open_id), U16("Open list..."));
    AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(save_id), U16("Save list..."));
  }
  // Binary mode keeps the bytes exactly as given. The full path is returned for callers that need
  // it.
  std::string write(const char* name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string read(const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::ostringstream printed_;
  std::filesystem::path dir_;
};

// Every number in the first list must resolve. The second list, including 0, 57 and a negative
// number, must resolve to nullptr.
TEST_F(Host, EveryServiceAskedForAtStartResolves) {
  for (INT n :
       {10001, 10002, 10005, 10004, 10007, 10014, 94, 10012, 79, 10009, 37, 38, 10011, 39, 40, 52})
    EXPECT_NE(host_resolver(n), nullptr) << n;
  for (INT n : {0, 57, 10003, -1}) EXPECT_EQ(host_resolver(n), nullptr) << n;
}

TEST_F(Host, HostObjectsHoldWhatThePluginReads) {
  auto object = service<THostValue>(SVC_HOST_OBJECT);
  for (INT n : {8, 14, 15, 42, 45, 60, 96, 97, 98, 102}) EXPECT_NE(object(n), nullptr) << n;
  EXPECT_EQ(object(1), nullptr);

  // 45: a reference to an object with the main window's handle in it.
  THostMainForm* form = *static_cast<THostMainForm**>(object(OBJ_MAIN_WINDOW));
  EXPECT_EQ(form->handle, main_window());
  EXPECT_EQ(service<THostHandle>(SVC_HOST_HANDLE)(1), main_window());

  // 10001 with 9: the menu that holds command 57.
  HMENU menu = static_cast<HMENU>(service<THostHandle>(SVC_HOST_HANDLE)(9));
  EXPECT_NE(GetMenuState(menu, HOST_COMMAND_57, MF_BYCOMMAND), static_cast<UINT>(-1));

  // 42, 60 and 102 are the variables of the game table.
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn("[White \"A\"]\n\n*\n\n[White \"B\"]\n\n*\n\n", file, error));
  load_games(host_games, file);
  // Sorting by White keeps A before B. Setting current to 1 therefore selects B's row.
  sort_view(host_games, "White");
  host_games.current = 1;
  EXPECT_EQ(*static_cast<int32_t*>(object(OBJ_CURRENT_GAME)), 1);
  EXPECT_EQ(dyn_length(*static_cast<TGameRec**>(object(OBJ_GAME_TABLE))), 2);
  // The object holds the address of host_games.map itself, so the plug-in reads the live map
  // rather than a copy.
  EXPECT_EQ(*static_cast<int32_t**>(object(OBJ_GAME_MAP)), host_games.map);

  // 15: button templates at byte offsets 360 and 400.
  auto* templates = static_cast<BYTE*>(object(OBJ_BUTTON_TEMPLATES));
  // The wide template's offset must suit TButInf's alignment, so the plug-in can read those bytes
  // as one TButInf.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(templates + BUTTON_TEMPLATE_WIDE) % alignof(TButInf), 0u);
  EXPECT_EQ(reinterpret_cast<TButInf*>(templates + BUTTON_TEMPLATE_105)->proc, nullptr);

  // 10002: appearance values the plug-in relies on.
  for (INT n : {18, 19, 20, 21, 22, 23, 32, 33, 37, 39, 49})
    EXPECT_NE(service<THostValue>(SVC_APPEARANCE)(n), nullptr) << n;
}

TEST_F(Host, ChosenItemRunsItsCommandWhichTagsAndReports) {
  install_fake_plugin();
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn("[White \"B\"]\n\n*\n\n[White \"A\"]\n\n*\n\n", file, error));
  load_games(host_games, file);
  sort_view(host_games, "White");
  host_games.current = 0;  // row 1 in this view

  HMENU sub = player_submenu();
  ASSERT_NE(sub, nullptr);
  std::vector<menu_item> items = menu_items(sub);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].caption, U16("Tag White"));
  EXPECT_TRUE(items[1].separator);

  std::string message;
  // Only two items exist. Index 1 is the separator and index 2 is past the end, so neither runs a
  // command or shows a message.
  EXPECT_FALSE(choose_menu_item(sub, 1, message));  // a separator runs nothing
  EXPECT_FALSE(choose_menu_item(sub, 2, message));
  EXPECT_TRUE(take_messages().empty());
  ASSERT_TRUE(choose_menu_item(sub, 0, message)) << message;

  // Worked example: the file order is B (game 0), then A (game 1). Sorting by White puts A at view
  // row 0, so current 0 gives map[0] = 1, and the tag lands on game 1 while game 0 stays without
  // it.
  EXPECT_EQ(tag_value(host_games, 1, "WhiteElo"), "2400");
  EXPECT_EQ(tag_value(host_games, 0, "WhiteElo"), "");
  std::vector<host_message> shown = take_messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].lines, (std::vector<wstr>{U16("Elo added"), U16("OK")}));
  // Shows the printed form: the title after "message: ", then each line indented by two spaces.
  EXPECT_EQ(printed_.str(), "message: Tagged игрок\n  Elo added\n  OK\n");
}

TEST_F(Host, ScriptOpensChoosesExpectsAndSaves) {
  install_fake_plugin();
  write("games.pgn", "[Event \"e\"]\n[White \"Ivanov\"]\n\n1. e4 *\n\n");
  std::ostringstream out;
  std::string message;
  ASSERT_TRUE(
      run_script("# tag the only game\n"
                 "open games.pgn\n"
                 "game 0\n"
                 "rclick\n"
                 "print menu\n"
                 "choose Tag White\n"
                 "expect message Elo added\n"
                 "expect no message\n"
                 "expect tag WhiteElo 2400\n"
                 "\n"
                 "save out.pgn\n",
                 "t.script", dir_.string(), out, message))
      << message;
  // "print menu" writes each item's index, a tab, then its caption, with "----" for the separator.
  EXPECT_EQ(out.str(), "0\tTag White\n1\t----\n");
  // The tag the plug-in added follows the game's tags; the rest is as read.
  EXPECT_EQ(read("out.pgn"),
            "[Event \"e\"]\n[White \"Ivanov\"]\n[WhiteElo \"2400\"]\n\n1. e4 *\n\n");
}

TEST_F(Host, ScriptAnswersFileDialogsInOrder) {
  install_fake_plugin();
  // The answers are queued before any dialog opens, and each dialog takes the next one. The first
  // open gets list.txt, the second gets the cancel, and the save gets a name containing a space,
  // under out/, which must exist.
  add_file_commands();
  write("list.txt", "1\n");
  std::filesystem::create_directories(dir_ / "out");
  std::ostringstream out;
  std::string message;
  ASSERT_TRUE(
      run_script("answer open list.txt\n"
                 "answer cancel\n"
                 "answer save out/new list.txt\n"
                 "choose Open list...\n"
                 "choose Open list...\n"
                 "choose Save list...\n"
                 "expect message Open list\n"
                 "expect message cancelled\n"
                 "expect message Save list\n",
                 "t.script", dir_.string(), out, message))
      << message;
  // The dialog hands back Windows-style paths, so the expected text is converted the same way and
  // must contain no '/'.
  std::string chosen = winapi_to_windows_path((dir_ / "list.txt").string());
  std::string saved = winapi_to_windows_path((dir_ / "out" / "new list.txt").string());
  EXPECT_EQ(chosen.find('/'), std::string::npos) << chosen;
  EXPECT_EQ(printed_.str(), "message: Open list\n  " + chosen +
                                "\n"
                                "message: Open list\n  cancelled\n"
                                "message: Save list\n  " +
                                saved + "\n");

  // With no answer queued the dialog is cancelled and the user is told.
  ::testing::internal::CaptureStderr();
  // With nothing queued the dialog is cancelled and the script still succeeds, but a warning
  // naming the dialog's title goes to stderr.
  bool done = run_script("choose Open list...\nexpect message cancelled\n", "t.script",
                         dir_.string(), out, message);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(done) << message;
  EXPECT_EQ(err,
            "borvin-host: the plug-in's open file dialog \"Open list\" was cancelled: no answer "
            "was given for it\n");
}

// Every error starts with the script name "s", a colon and the number of the line that failed.
// Blank lines count in that numbering.
TEST_F(Host, ScriptErrorsNameTheLine) {
  install_fake_plugin();
  add_file_commands();
  write("games.pgn", "[White \"A\"]\n\n*\n\n");
  write("bad.pgn", "[White \"A\"\n");
  gamefile_options strict;  // a broken game rejects the file
  strict.strict = true;
  // The strict setting is shared state. It stays in force until it is reset at the end of this
  // test.
  set_games_options(strict);
  struct Case {
    const char* script;
    std::string error;
  };
  const Case cases[] = {
      {"open games.pgn\nfly\n", "s:2: unknown action \"fly\""},
      {"\nopen bad.pgn\n", "s:2: "},
      {"open games.pgn\nchoose 1\n", "s:2: choose: item 1 is a separator"},
      {"open games.pgn\nchoose Tag Black\n", "s:2: choose: the submenu has no item"},
      {"open games.pgn\nexpect message x\n", "s:2: expected a message"},
      {"open games.pgn\ngame 0\nchoose 0\nexpect failure Elo\n", "s:4: message \"Tagged"},
      {"game x\n", "s:1: game: a game number is needed"},
      {"answer save x.pgn\nanswer open games.pgn\nchoose Open list...\n",
       "s:3: the plug-in showed an open file dialog, but the answer of line 1 is for a save"},
      {"answer open games.pgn\n\nchoose Save list...\n", "s:3: the plug-in showed a save"},
      {"answer open missing.txt\nchoose Open list...\n",
       "s:2: the open file dialog needs an existing file, but "},
      {"answer cancel\nanswer open games.pgn\nanswer cancel\nchoose Open list...\n",
       "s:2: answer open " + (dir_ / "games.pgn").string() +
           " was never used: no file dialog asked for it (1 more after it)"},
      {"answer open\n",
       "s:1: answer: \"open FILE\", \"save FILE\", \"save\" or \"cancel\" must follow"},
      {"answer cancel now\n", "s:1: answer: "},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::string message;
    EXPECT_FALSE(run_script(c.script, "s", dir_.string(), out, message)) << c.script;
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // the expected text.
    EXPECT_EQ(message.rfind(c.error, 0), 0u) << message;
  }
  // The malformed file names its own line.
  std::ostringstream out;
  std::string message;
  // A parse error names the PGN file and its own line, not the script and its line.
  run_script("open bad.pgn\n", "s", dir_.string(), out, message);
  EXPECT_NE(message.find("bad.pgn:1: "), std::string::npos) << message;
  set_games_options({});
}

}  // namespace
