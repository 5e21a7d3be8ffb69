// The games site commands: which page a side opens, what a download asks the
// host for, and how the downloaded games are saved. The plug-in is started on
// the fake host, so the commands run as the submenu runs them.
#include "site/playersite.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "shell/player_info.h"
#include "support/bound_host.h"
#include "support/fake_host.h"
#include "support/players.h"
#include "support/scratch_dir.h"
#include "windows/plsearchwnd.h"

namespace {

using bytes = std::vector<uint8_t>;
using tags = std::vector<std::pair<std::string, std::string>>;

// Every page and download address the tests expect starts with this site.
const std::string SITE = "https://gamearchive.example.org";

// Each player is given as a name, an identifier and a rating. The tests below open pages and
// download games for these two, and Ivanova's identifier 4101 is the one expected once her name
// resolves.
const std::vector<fideitem> PLAYERS = {
    make_player("Carlsen, Magnus", 1503014, 2830),
    make_player("Ivanova, Olga", 4101, 2100),
};

// Registration order of the plug-in's commands with host services 10004 and
// 10007 (after the separator).
enum command { WHITE_TAGS = 1, BLACK_TAGS, WHITE_PAGE, BLACK_PAGE, WHITE_DOWNLOAD, BLACK_DOWNLOAD };

// Each test starts the plug-in on the fake host, with the host folder set to a scratch home. Shell
// requests and save dialogs go to the handlers below instead of the system, so the tests can see
// what the plug-in asked for.
class PlayerSiteTest : public bound_host_test {
 protected:
  scratch_dir home;
  std::vector<std::string> opened;  // shell requests, "operation file"
  struct dialog {
    OPENFILENAMEW block;
    std::u16string file;  // lpstrFile as the plug-in filled it
    std::u16string filter;
    std::u16string initial_dir;
    std::u16string default_extension;
  };
  std::vector<dialog> dialogs;
  std::optional<std::string> answer;  // host path the "user" saves to; none: cancel

  void SetUp() override {
    // The host folder is set before the plug-in starts. That way players.dat and the dialog's
    // initial folder are looked for under the scratch home.
    bound_host_test::SetUp();
    winapi_set_host_folder(home.root.string());
    StartBorvinProc(fake_host::resolve);
    winapi_set_shell_handler(
        [this](HWND owner, const std::string& operation, const std::string& file) {
          EXPECT_EQ(owner, fake.main_window);  // the owner window of service 10001
          opened.push_back(operation + " " + file);
          // Any value above 32 stands for success of a shell request, so 33 lets the plug-in treat
          // the page as opened.
          return INT_PTR(33);
        });
    winapi_set_file_dialog_handler([this](bool save, OPENFILENAMEW* ofn) -> BOOL {
      EXPECT_TRUE(save);
      // The block and its strings are copied while the plug-in's call is still running, because
      // those buffers belong to that call.
      dialog d{*ofn, ofn->lpstrFile, {}, ofn->lpstrInitialDir, ofn->lpstrDefExt};
      // The filter: description NUL pattern NUL NUL.
      for (const WCHAR* p = ofn->lpstrFilter; p[0] || p[1]; ++p) d.filter += *p;
      dialogs.push_back(d);
      // When there is no answer, returning FALSE plays the user cancelling the dialog.
      if (!answer) return FALSE;
      // The chosen path is written into lpstrFile in its Windows form, as a real dialog would
      // return it.
      return winapi_fill_file_name(ofn, winapi_utf8_to_utf16(winapi_to_windows_path(*answer)));
    });
  }
  void TearDown() override {
    // The plug-in is stopped first, and then the handlers and bindings that SetUp installed are
    // undone.
    StopBorvinProc();
    winapi_set_shell_handler(nullptr);
    winapi_set_file_dialog_handler(nullptr);
    bound_host_test::TearDown();
  }

  void game(const std::string& white, const std::string& black, const tags& extra = {}) {
    // The table is reduced to this single game, and it is made the current game, so the commands
    // act on its sides.
    fake.set_games({{white, black, extra}});
    fake.current_game = 0;
  }
  // The command runs as the submenu would run it. at() throws if no command with that number was
  // registered.
  void run(command c) { fake.commands.at(c).proc(); }

  // The messages shown, as "title|failure|text".
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& m : fake.message_windows) {
      // Only the first list line of each window is taken, so the "OK" line that every message adds
      // is left out.
      out.push_back(utf8(m.title) + "|" + std::to_string(m.failure) + "|" + utf8(m.lines.at(0)));
    }
    return out;
  }
};

TEST_F(PlayerSiteTest, AddressesEndInTheIdentifiersDigits) {
  // The identifier is appended to the fixed page and download paths as plain decimal digits.
  EXPECT_EQ(player_page_address(1503014), SITE + "/public/pinfo.jsp?id=1503014");
  EXPECT_EQ(games_download_address(10), SITE + "/public/download.jsp?id=10");
}

// Each case chooses where the player list is and whether the game carries its own identifier tag.
// It then checks which page, if any, the shell is asked to open.
TEST_F(PlayerSiteTest, APageOpensForTheSidesIdentifierOrItsResolvedName) {
  // Where the player list is: nowhere, only in players.dat, or in memory.
  enum list_place { NO_LIST, FILE_ONLY, LOADED };
  struct page_case {
    const char* what;
    list_place list;
    tags extra;
    command cmd;
    std::vector<std::string> opened;
  };
  const page_case cases[] = {
      {"an identifier in the game, no players.dat",
       NO_LIST,
       {{"BlackFIDE", "24116068"}},
       BLACK_PAGE,
       {"open " + SITE + "/public/pinfo.jsp?id=24116068"}},
      {"an identifier in the game, the list not loaded for it",
       FILE_ONLY,
       {{"WhiteFIDE", "1503014"}},
       WHITE_PAGE,
       {"open " + SITE + "/public/pinfo.jsp?id=1503014"}},
      {"an identifier the list does not hold",
       LOADED,
       {{"WhiteFIDE", "777"}},
       WHITE_PAGE,
       {"open " + SITE + "/public/pinfo.jsp?id=777"}},
      {"White's name resolves",
       LOADED,
       {},
       WHITE_PAGE,
       {"open " + SITE + "/public/pinfo.jsp?id=1503014"}},
      {"Black's name resolves from players.dat",
       FILE_ONLY,
       {},
       BLACK_PAGE,
       {"open " + SITE + "/public/pinfo.jsp?id=4101"}},
      {"an identifier too large for any player",
       LOADED,
       {{"WhiteFIDE", "99999999999"}},
       WHITE_PAGE,
       {}},
  };
  const std::string dat = home.path("plugins/players.dat");
  for (const page_case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    // The plugins folder is deleted before each case, so players.dat from an earlier case cannot
    // be found.
    std::filesystem::remove_all(home.root / "plugins");
    if (c.list != NO_LIST) {
      std::filesystem::create_directories(home.root / "plugins");
      // The list is filled in memory and saved to players.dat. For every case except LOADED it is
      // emptied again afterwards, so only the file holds the players.
      use_players(PLAYERS);
      ASSERT_TRUE(save_players(winapi_to_windows_path(dat)));
    }
    if (c.list != LOADED) use_players({});
    // Both sides carry the names from PLAYERS, so a case without an identifier tag must resolve
    // the name. For example, Black resolves to 4101.
    game("Carlsen, Magnus", "Ivanova, Olga", c.extra);
    run(c.cmd);
    EXPECT_EQ(opened, c.opened);
    // No case opens the search window or a message, not even the identifier that is too large,
    // which simply opens nothing.
    EXPECT_TRUE(fake.modal_windows.empty());
    EXPECT_TRUE(fake.message_windows.empty());
    // A game's own identifier is used without the list.
    if (!c.extra.empty()) {
      // When the game has its own identifier, an empty list stays empty. So that path neither
      // needs nor loads players.dat.
      EXPECT_EQ(fideitems.empty(), c.list != LOADED);
    }
  }
}

TEST_F(PlayerSiteTest, ANameNotResolvedOpensAndFetchesNothing) {
  use_players(PLAYERS);
  game("Unknown, Player", "Carlsen, Magnus");
  // Returning -1 from the search window plays the user escaping it, so the unknown name never
  // becomes a player.
  fake.on_modal_window = [](const fake_host::modal_window_call&) { return INT(-1); };
  run(WHITE_PAGE);
  run(WHITE_DOWNLOAD);
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(fake.fetches.empty());
}

// Both spellings count as an unnamed side. The message title names the refused operation, and its
// failure value is 1.
TEST_F(PlayerSiteTest, AnAnonymousSideIsRefusedWithTheOperationInTheTitle) {
  use_players(PLAYERS);
  game("ANONYMOUS", "anonymous 2");
  run(WHITE_PAGE);
  run(BLACK_DOWNLOAD);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Не могу открыть страницу|1|Имя игрока не задано",
                            "Не могу скачать партии|1|Имя игрока не задано",
                        }));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(fake.fetches.empty());
}

TEST_F(PlayerSiteTest, ADownloadAsksTheHostForTheGamesAndProposesTheNameAsFile) {
  use_players(PLAYERS);
  game("Carlsen, Magnus", "Ivanova, Olga");
  // The command only asks the host to fetch the games. The save dialog opens later, when the fake
  // calls the receiver with the data.
  run(BLACK_DOWNLOAD);
  ASSERT_EQ(fake.fetches.size(), 1u);
  EXPECT_EQ(fake.fetches[0].url, SITE + "/public/download.jsp?id=4101");
  EXPECT_EQ(fake.fetches[0].receiver_id, 5);  // the low 16 bits of 10009's result
  EXPECT_EQ(utf8(fake.receiver_name), "База партий с GameArchive");

  // The answer must be set before the receiver runs, because the dialog handler reads it during
  // that call.
  answer = home.path("Ivanova, Olga.pgn");
  fake.receiver("[Event \"?\"]\n");
  ASSERT_EQ(dialogs.size(), 1u);
  const dialog& d = dialogs[0];
  EXPECT_EQ(utf8(d.file), "Ivanova, Olga.pgn");
  // The dialog starts in the host folder, including its trailing backslash.
  EXPECT_EQ(utf8(d.initial_dir), winapi_to_windows_path(home.root.string()) + "\\");
  EXPECT_EQ(d.filter, std::u16string(u"Базы партий pgn") + u'\0' + u"*.pgn");
  EXPECT_EQ(utf8(d.default_extension), "pgn");
  EXPECT_EQ(d.block.lStructSize, sizeof(OPENFILENAMEW));
  EXPECT_EQ(d.block.hwndOwner, fake.main_window);
  EXPECT_EQ(d.block.nFilterIndex, 1u);
  // The file name buffer holds 256 units, which limits the proposed name to 255 characters plus
  // NUL.
  EXPECT_EQ(d.block.nMaxFile, 256u);
  EXPECT_EQ(d.block.Flags, 0u);
  EXPECT_EQ(d.block.lpstrTitle, nullptr);
  EXPECT_EQ(d.block.lpstrFileTitle, nullptr);
  EXPECT_EQ(d.block.lpstrCustomFilter, nullptr);
  const std::string text = "[Event \"?\"]\n";
  EXPECT_EQ(read_host_file(*answer), bytes(text.begin(), text.end()));
  EXPECT_TRUE(fake.message_windows.empty());
}

TEST_F(PlayerSiteTest, ALongNameIsCutToTheDialogsBuffer) {
  const std::string name(300, 'A');
  // A White identifier tag lets the download go ahead with an empty player list. The 300-character
  // name is then cut to 255 characters to fit the 256-unit buffer.
  game(name, "B", {{"WhiteFIDE", "1"}});
  run(WHITE_DOWNLOAD);
  fake.receiver("");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(utf8(dialogs[0].file), std::string(255, 'A'));
}

TEST_F(PlayerSiteTest, SavesTheDataUpToItsFirstNul) {
  struct save_case {
    const char* what;
    std::string data;  // as the host hands it, NUL-terminated after this
    bytes existing;    // what the chosen file held before
    std::string written;
  };
  const save_case cases[] = {
      {"games", "1. e4 e5 *\r\n", {}, "1. e4 e5 *\r\n"},
      {"a NUL inside", std::string("1. d4 *\0garbage", 15), {}, "1. d4 *"},
      {"empty data", "", {}, ""},
      {"an existing file is replaced", "1. c4 *", bytes(100, 'x'), "1. c4 *"},
      {"bytes above 127 unchanged",
       "\xC8\xE2\xE0\xED\xEE\xE2\xE0",
       {},
       "\xC8\xE2\xE0\xED\xEE\xE2\xE0"},
  };
  // One download is started. The receiver is then called once per case, and each call opens its
  // own dialog and saves to the chosen file.
  game("Carlsen, Magnus", "X", {{"WhiteFIDE", "1503014"}});
  run(WHITE_DOWNLOAD);
  for (const save_case& c : cases) {
    SCOPED_TRACE(c.what);
    answer = home.path("games.pgn");
    // The target file is removed first, so whatever was there before comes only from the case's
    // own existing bytes. An existing file must be replaced, not appended to.
    std::filesystem::remove(*answer);
    if (!c.existing.empty()) write_host_file(*answer, c.existing);
    // The receiver gets a C string, so anything after an embedded NUL never reaches the saved
    // file.
    fake.receiver(c.data.c_str());
    EXPECT_EQ(read_host_file(*answer), bytes(c.written.begin(), c.written.end()));
  }
  EXPECT_TRUE(fake.message_windows.empty());
}

TEST_F(PlayerSiteTest, ACancelledDialogWritesAndShowsNothing) {
  // Without an answer the dialog is cancelled. The home folder stays empty, which shows that no
  // file is created before the user chooses one.
  answer.reset();
  fake.receiver("1. e4 *");
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(home.root));
  EXPECT_TRUE(fake.message_windows.empty());
}

TEST_F(PlayerSiteTest, AFileThatCannotBeWrittenIsReported) {
  // Tests may run as root, which writes through read-only bits; a folder that
  // does not exist fails for everyone, as a write-protected one does.
  struct failure_case {
    const char* what;
    std::string target;
  };
  // A folder is created under the name the case will try to save to, so opening it as a file
  // fails.
  std::filesystem::create_directories(home.root / "folder.pgn");
  const failure_case cases[] = {
      {"a folder that does not exist", home.path("missing") + "/games.pgn"},
      {"a folder in the file's place", home.path("folder.pgn")},
      {"a full disk: created, but the write fails", "/dev/full"},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages are cleared for each case, so every case must show exactly one message of its own.
    fake.message_windows.clear();
    answer = c.target;
    fake.receiver("1. e4 *");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Партии не сохранены|1|Не получилось сохранить партии. "
                                        "Возможно, диск защищён от записи."}));
  }
}

}  // namespace
