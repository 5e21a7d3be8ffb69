// borvin-host run as a program with the real plug-in: the player submenu,
// the sorted view, the PGN round trip through a script, and bad input; the
// `tag` command with a stand-in plug-in whose items ask in a test window
// (pick_plugin.cpp), on a terminal through tmux, and with the real plug-in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <zip.h>

#include "support/local_site.h"

namespace fs = std::filesystem;

namespace {

struct run_result {
  int code = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = fs::path(PI_BIN_DIR) / "borvin-host";
    samples_ = fs::path(PI_SOURCE_DIR) / "examples" / "games.pgn";
    dir_ = fs::temp_directory_path() /
           ("cli_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    home_ = dir_ / "home";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs borvin-host with a temporary host folder and `args` (already quoted).
  run_result run(const std::string& args) {
    fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    std::string command = "'" + host_.string() + "' --home '" + home_.string() + "' " + args +
                          " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    run_result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  fs::path write(const char* name, const std::string& text) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The sample rating list imported into the host folder with fidelist.
  bool import_sample_list() {
    std::string import =
        "'" + (fs::path(PI_BIN_DIR) / "fidelist").string() + "' --home '" + home_.string() +
        "' import '" + (fs::path(PI_SOURCE_DIR) / "examples" / "players_list_sample.txt").string() +
        "' >/dev/null 2>&1";
    return std::system(import.c_str()) == 0;
  }
  static std::string q(const fs::path& path) {
    std::string quoted = "'";  // built in steps: g++ 12 warns wrongly on "'" + ... + "'"
    quoted += path.string();
    quoted += '\'';
    return quoted;
  }

  fs::path host_, samples_, dir_, home_;
};

const std::vector<std::string> FOUR_FIXED_ITEMS = {"0\tДобавить теги для всех игроков", "1\t----",
                                                   "2\t----", "3\tНастройки..."};

TEST_F(Cli, MenuOfASampleGameHasElevenItemsWithItsNames) {
  // Names are Windows-1251 in the file and UTF-8 on the terminal.
  fs::path cyrillic = write("cyrillic.pgn",
                            "[White \"\xCA\xEE\xE2\xE0\xEB\xB8\xE2, \xC8\xE3\xEE\xF0\xFC\"]\n"
                            "[Black \"Wilson, K.\"]\n\n1. e4 e5 *\n\n");
  struct Case {
    fs::path file;
    const char* game;
    const char* white;
    const char* black;
  };
  const Case cases[] = {
      {samples_, "0", "Vikoson, Jari Johan", "Okafor, Daniel"},
      {samples_, "7", "Petrov, Vladimir", "Wilson, K."},
      {cyrillic, "0", "Ковалёв, Игорь", "Wilson, K."},
  };
  for (const Case& c : cases) {
    run_result r = run("menu " + q(c.file) + " --game " + c.game);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 11u) << r.out;
    std::string white = c.white, black = c.black;
    EXPECT_EQ(lines[0], "0\tДобавить теги для " + white);
    EXPECT_EQ(lines[1], "1\tДобавить теги для " + black);
    EXPECT_EQ(lines[2], "2\tДобавить теги для обоих игроков");
    EXPECT_EQ(lines[3], "3\tДобавить теги для всех игроков");
    EXPECT_EQ(lines[4], "4\t----");
    EXPECT_EQ(lines[5].rfind("5\t" + white + " на ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6].rfind("6\t" + black + " на ", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7], "7\tСкачать все партии " + white);
    EXPECT_EQ(lines[8], "8\tСкачать все партии " + black);
    EXPECT_EQ(lines[9], "9\t----");
    EXPECT_EQ(lines[10], "10\tНастройки...");
  }
  EXPECT_TRUE(fs::is_directory(home_ / "plugins"));
}

TEST_F(Cli, NoCurrentGameLeavesTheFourFixedItems) {
  fs::path empty = write("empty.pgn", "");
  for (std::string args :
       {"menu " + q(samples_) + " --game 11", "menu " + q(samples_) + " --game -1",
        "menu " + q(empty) + " --game 0"}) {
    run_result r = run(args);
    ASSERT_EQ(r.code, 0) << args << "\n" << r.err;
    EXPECT_EQ(lines_of(r.out), FOUR_FIXED_ITEMS) << args;
  }
}

// Both programs print the version the build was given (the top CMakeLists.txt).
TEST_F(Cli, ProgramsPrintTheProjectsVersion) {
  for (const std::string program : {"borvin-host", "fidelist"}) {
    host_ = fs::path(PI_BIN_DIR) / program;
    run_result r = run("--version");
    EXPECT_EQ(r.code, 0) << program << "\n" << r.err;
    EXPECT_EQ(r.out, program + " " + PI_VERSION_TEXT + "\n");
  }
}

// Installed, the programs are in bin/ and the plug-in in lib/player_info/:
// the host finds it there without --plugin, and names that place when it is
// missing.
TEST_F(Cli, AnInstalledHostFindsThePluginInItsLibFolder) {
  const fs::path bin = dir_ / "usr" / "bin", lib = dir_ / "usr" / "lib" / "player_info";
  fs::create_directories(bin);
  fs::create_directories(lib);
  fs::copy_file(host_, bin / "borvin-host");
  fs::copy_file(fs::path(PI_BIN_DIR) / "player_info.so", lib / "player_info.so");
  host_ = bin / "borvin-host";
  run_result r = run("menu " + q(samples_));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(lines_of(r.out).size(), 11u) << r.out;

  fs::remove(lib / "player_info.so");
  r = run("menu " + q(samples_));
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find((lib / "player_info.so").string() + ": no such plug-in file"),
            std::string::npos)
      << r.err;
}

TEST_F(Cli, SortedViewShowsTheGameAtThatPosition) {
  fs::path pgn = write("three.pgn",
                       "[White \"Carter, C.\"]\n[Black \"Xu, X.\"]\n\n*\n\n"
                       "[White \"Adams, A.\"]\n[Black \"Yates, Y.\"]\n\n*\n\n"
                       "[White \"Baker, B.\"]\n[Black \"Zeller, Z.\"]\n\n*\n\n");
  struct Case {
    const char* args;
    const char* white;
    const char* black;
  };
  const Case cases[] = {
      {"--game 0", "Carter, C.", "Xu, X."},
      {"--sort white --game 0", "Adams, A.", "Yates, Y."},
      {"--sort white --game 2", "Carter, C.", "Xu, X."},
      {"--sort white --game 1", "Baker, B.", "Zeller, Z."},
  };
  for (const Case& c : cases) {
    run_result r = run("menu " + q(pgn) + " " + c.args);
    ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 11u) << c.args;
    EXPECT_EQ(lines[0], std::string("0\tДобавить теги для ") + c.white) << c.args;
    EXPECT_EQ(lines[1], std::string("1\tДобавить теги для ") + c.black) << c.args;
  }
}

TEST_F(Cli, ScriptThatOpensAndSavesKeepsExportFormByteForByte) {
  std::string sample = slurp(samples_);
  std::string crlf;
  for (char c : sample) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  for (const std::string& text : {sample, crlf}) {
    fs::path pgn = write("games.pgn", text);
    fs::path script =
        write("round.script", "open games.pgn\ngame 3\nrclick\nsort white\ngame 0\nrclick\nsave\n");
    struct stat before {};
    ::stat(pgn.c_str(), &before);
    run_result r = run("script " + q(script));
    ASSERT_EQ(r.code, 0) << r.err;
    struct stat after {};
    ::stat(pgn.c_str(), &after);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file was written and renamed over it
    EXPECT_EQ(slurp(pgn), text);
    EXPECT_FALSE(fs::exists(dir_ / "games.pgn.borvin-new"));
  }
}

TEST_F(Cli, BadInputFailsClearlyAndChangesNoFile) {
  const std::string bad_text = "[Event \"x\"]\n\n1. e4 *\n\n[Event \"y\"]\n[Site \"Bergen]\n\n*\n";
  fs::path bad = write("bad.pgn", bad_text);
  const std::string good_text = slurp(samples_);
  fs::path good = write("good.pgn", good_text);
  fs::path save_bad = write("save_bad.script", "open bad.pgn\nsave\n");
  fs::path save_good = write("save_good.script", "open good.pgn\nsave\n");
  fs::path noexports = fs::path(NOEXPORTS_PLUGIN);
  struct Case {
    std::string args;
    std::string error;
  };
  const Case cases[] = {
      {"menu " + q(dir_ / "missing.pgn"), (dir_ / "missing.pgn").string() + ": cannot open"},
      {"--strict menu " + q(bad), bad.string() + ":6: "},
      {"--strict script " + q(save_bad), bad.string() + ":6: "},
      {"menu /dev/zero", "/dev/zero: not a regular file"},
      {"script " + q(dir_ / "missing.script"), "cannot open the script"},
      {"script " + q(dir_), dir_.string() + ": is a folder, not a script"},
      {"--plugin " + q(dir_ / "none.so") + " script " + q(save_good), "no such plug-in file"},
      {"--plugin " + q(noexports) + " script " + q(save_good), "does not export StartBorvinProc"},
      {"--plugin " + q(good) + " menu " + q(good), "cannot load the plug-in"},
  };
  for (const Case& c : cases) {
    auto before = fs::last_write_time(good);
    run_result r = run(c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("borvin-host: ", 0), 0u) << r.err;
    EXPECT_EQ(slurp(bad), bad_text);
    EXPECT_EQ(slurp(good), good_text);
    EXPECT_EQ(fs::last_write_time(good), before) << c.args;
  }
}

// A script saved with a UTF-8 byte-order mark runs like one without.
TEST_F(Cli, ScriptWithAByteOrderMarkRuns) {
  const std::string text = slurp(samples_);
  write("games.pgn", text);
  fs::path script = write("bom.script", "\xEF\xBB\xBFopen games.pgn\nsave\n");
  run_result r = run("script " + q(script));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp(dir_ / "games.pgn"), text);
}

// Without --strict the broken game is reported with its line, the others are
// read, and saving writes the file back as it was.
TEST_F(Cli, BrokenGameIsReportedAndKept) {
  const std::string text = "[Event \"x\"]\n\n1. e4 *\n\n[Event \"y\"]\n[Site \"Bergen]\n\n*\n";
  fs::path bad = write("bad.pgn", text);
  fs::path script = write("save.script", "open bad.pgn\ngame 0\nexpect tag Event x\nsave\n");
  run_result r = run("script " + q(script));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(bad.string() + ":6: value of tag Site is not closed"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("1 stretch is not read as a game"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(bad), text);
}

// The sample file's first game with the tags the stand-in plug-in writes.
std::string with_fide(const std::string& text, const char* white, const char* black) {
  std::string out = text;
  size_t at = out.find("[WhiteFIDE \"197954\"]");
  if (white) out.replace(at, 20, std::string("[WhiteFIDE \"") + white + "\"]");
  at = out.find("[BlackFIDE \"154520\"]");
  if (black) out.replace(at, 20, std::string("[BlackFIDE \"") + black + "\"]");
  return out;
}

TEST_F(Cli, TagAnswersTheWindowsAndWritesTheGames) {
  const std::string sample = slurp(samples_);
  fs::path games = write("games.pgn", sample);
  const std::string plugin = "--plugin " + q(PICK_PLUGIN) + " ";
  struct Case {
    const char* options;
    const char* white;  // WhiteFIDE written, null: unchanged
    const char* black;
    const char* err;  // on stderr
  } cases[] = {
      {"--white --choose 1", "101", nullptr, ""},
      {"--both --choose 0", "100", "100", ""},
      {"--black --choose 1", nullptr, "101", ""},
      {"--both --skip", nullptr, nullptr, ""},
      {"--white --choose 2", nullptr, nullptr, ""},  // "Пропустить"
      {"--white --choose 3", nullptr, nullptr, "has no row 3 (it has 3); it is skipped"},
      {"--white", nullptr, nullptr, "no terminal to answer the window \"Выбор игрока\""},
  };
  for (const Case& c : cases) {
    fs::path out = dir_ / "out.pgn";
    fs::remove(out);
    run_result r = run(plugin + "tag " + q(games) + " --game 0 " + c.options + " -o " + q(out));
    ASSERT_EQ(r.code, 0) << c.options << "\n" << r.err;
    EXPECT_EQ(slurp(out), with_fide(sample, c.white, c.black)) << c.options;
    EXPECT_EQ(r.out.find("WhiteFIDE") != std::string::npos, c.white != nullptr) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.options << "\n" << r.err;
    EXPECT_EQ(slurp(games), sample);
  }
  // Without -o the games go back into their file, as a new file.
  struct stat before {};
  ::stat(games.c_str(), &before);
  run_result r = run(plugin + "tag " + q(games) + " --game 0 --white --choose 0");
  ASSERT_EQ(r.code, 0) << r.err;
  struct stat after {};
  ::stat(games.c_str(), &after);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(slurp(games), with_fide(sample, "100", nullptr));
}

TEST_F(Cli, TagRefusesWhatItCannotDo) {
  fs::path games = write("games.pgn", slurp(samples_));
  const std::string plugin = "--plugin " + q(PICK_PLUGIN) + " ";
  struct Case {
    std::string args;
    const char* err;
  } cases[] = {
      {"tag " + q(games) + " --game 11 --white --skip", "has no game 11 (it has 11)"},
      {"tag " + q(games) + " --game -1 --both --skip", "has no game -1"},
      {"tag " + q(dir_ / "none.pgn") + " --game 0 --white", "cannot open"},
      {"tag " + q(games) + " --game 0 --white --skip -o " + q(dir_ / "no" / "out.pgn"),
       "cannot create"},
      {"tag " + q(games) + " --game 0", "--white, --black or --both is required"},
      {"tag " + q(games) + " --game 0 --white --black", "excludes"},
      {"tag " + q(games) + " --game 0 --white --skip --choose 1", "excludes"},
  };
  auto before = fs::last_write_time(games);
  for (const Case& c : cases) {
    run_result r = run(plugin + c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(fs::last_write_time(games), before) << c.args;
  }
}

// tmux drives the terminal view as a person would: the window is drawn on
// the terminal, Down and Enter choose its second row. Each session runs its
// own tmux server (a socket named after the session, no user configuration):
// on a shared server, a session that ends can take the server down while the
// next one is starting.
class TmuxSession {
 public:
  explicit TmuxSession(std::string name) : name_(std::move(name)) {}
  ~TmuxSession() { tmux("kill-server 2>/dev/null"); }
  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }
  bool start(const std::string& command) {
    return tmux("new-session -d -s " + name_ + " -x 100 -y 30 \"" + command + "\"") == 0;
  }
  void keys(const std::string& keys) { tmux("send-keys -t " + name_ + " " + keys); }
  std::string screen() {
    std::string file = "/tmp/" + name_ + ".screen";
    tmux("capture-pane -p -t " + name_ + " > " + file);
    std::string text = slurp(file);
    fs::remove(file);
    return text;
  }
  // Waits until the screen shows `text`; false when it never does.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  int tmux(const std::string& args) {
    return std::system(("tmux -f /dev/null -L " + name_ + " " + args).c_str());
  }
  std::string name_;
};

TEST_F(Cli, TagOnATerminalShowsTheWindowAndTakesTheKeys) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  const std::string sample = slurp(samples_);
  fs::path games = write("games.pgn", sample);
  fs::path out = dir_ / "out.pgn";
  TmuxSession tmux("borvin_cli_test_" + std::to_string(::getpid()));
  ASSERT_TRUE(tmux.start(host_.string() + " --home " + home_.string() + " --plugin " + PICK_PLUGIN +
                         " tag " + games.string() + " --game 0 --white -o " + out.string() +
                         "; echo EXIT $?; sleep 60"));
  ASSERT_TRUE(tmux.wait_for("Выбор игрока")) << tmux.screen();
  std::string screen = tmux.screen();
  EXPECT_NE(screen.find("│> Vikoson, Jari Johan (1)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("│  Пропустить"), std::string::npos) << screen;
  tmux.keys("Down");
  ASSERT_TRUE(tmux.wait_for("│> Vikoson, Jari Johan (2)")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("EXIT 0")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("WhiteFIDE 101"), std::string::npos) << tmux.screen();
  EXPECT_EQ(slurp(out), with_fide(sample, "101", nullptr));
}

// The real plug-in end to end, with the sample rating list imported.
TEST_F(Cli, TagWithThePluginWritesThePlayersTags) {
  ASSERT_TRUE(import_sample_list());
  const std::string sample = slurp(samples_);
  fs::path games = write("games.pgn", sample);
  // Game 7: Black "Wilson, K." matches two players, so the search window opens.
  run_result r = run("tag " + q(games) + " --game 7 --black --choose 0");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Информация добавлена успешно"), std::string::npos) << r.out;
  std::string tagged = slurp(games);
  EXPECT_TRUE(tagged.find("[BlackFIDE \"14268\"]") != std::string::npos ||
              tagged.find("[BlackFIDE \"180949\"]") != std::string::npos)
      << tagged;
  // Skipped: nothing is written for that side.
  fs::path skipped = write("skipped.pgn", sample);
  r = run("tag " + q(skipped) + " --game 7 --black --skip");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp(skipped), sample);
  // An identifier in the game: no window, the list's data is written.
  r = run("tag " + q(skipped) + " --game 0 --white");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Информация добавлена успешно"), std::string::npos) << r.out;
  EXPECT_NE(slurp(skipped).find("[WhiteCountry \"NOR\"]"), std::string::npos);
}

// Games for the test plug-in's batch: four distinct names in byte order
// "=Beta" (complete), "?Gamma" (asked), "Alpha" (two places), "Zeta";
// "Anonymous" is not collected.
const char BATCH_GAMES[] =
    "[White \"Alpha\"]\n[Black \"=Beta\"]\n\n1. e4 *\n\n"
    "[White \"?Gamma\"]\n[Black \"Alpha\"]\n\n1. d4 *\n\n"
    "[White \"Anonymous\"]\n[Black \"Zeta\"]\n\n1. c4 *\n\n";

// The FIDE tags of the written games, in file order.
std::string fide_tags(const std::string& pgn) {
  std::string tags;
  for (const std::string& line : lines_of(pgn))
    if (line.find("FIDE \"") != std::string::npos) tags += line + " ";
  return tags;
}

TEST_F(Cli, TagAllAnswersTheBatchWindowsByPolicyAndSummarises) {
  fs::path games = write("batch.pgn", BATCH_GAMES);
  const std::string plugin = "--plugin " + q(PICK_PLUGIN) + " ";
  struct Case {
    const char* policy;
    const char* tags;
    const char* summary;  // lines of the summary, in order
    const char* err;
  } cases[] = {
      {"first", "[WhiteFIDE \"200\"] [WhiteFIDE \"100\"] [BlackFIDE \"200\"] [BlackFIDE \"200\"] ",
       "names:    4 distinct, 4 looked at\n  tagged:   4 sides in 3 games\n"
       "  complete: 1 name with everything already there\n  skipped:  0 names\n  stopped:  no\n",
       ""},
      {"skip", "[WhiteFIDE \"200\"] [BlackFIDE \"200\"] [BlackFIDE \"200\"] ",
       "tagged:   3 sides in 3 games\n  complete: 1 name with everything already there\n"
       "  skipped:  1 name\n  stopped:  no\n",
       ""},
      {"stop", "",
       "names:    4 distinct, 2 looked at\n  tagged:   0 sides in 0 games\n"
       "  complete: 1 name with everything already there\n  skipped:  0 names\n"
       "  stopped:  yes, \"Остановить\" in a search window\n",
       ""},
      {"ask", "[WhiteFIDE \"200\"] [BlackFIDE \"200\"] [BlackFIDE \"200\"] ", "skipped:  1 name\n",
       "no terminal to ask on: ambiguous names are skipped"},
  };
  for (const Case& c : cases) {
    fs::path out = dir_ / "out.pgn";
    fs::remove(out);
    run_result r =
        run(plugin + "tag-all " + q(games) + " --ambiguous " + c.policy + " -o " + q(out));
    ASSERT_EQ(r.code, 0) << c.policy << "\n" << r.err;
    EXPECT_EQ(fide_tags(slurp(out)), c.tags) << c.policy;
    EXPECT_NE(r.out.find(c.summary), std::string::npos) << c.policy << "\n" << r.out;
    EXPECT_NE(r.out.find("written: " + out.string()), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.policy << "\n" << r.err;
    EXPECT_EQ(slurp(games), BATCH_GAMES);
  }
  // Without -o the games go back into their file; --timing says where the time went.
  run_result r = run(plugin + "tag-all " + q(games) + " --ambiguous skip --timing");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(fide_tags(slurp(games)), cases[1].tags);
  EXPECT_NE(r.err.find("timing: read games "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("; write games "), std::string::npos) << r.err;
}

TEST_F(Cli, TagAllRefusesWhatItCannotDo) {
  fs::path games = write("batch.pgn", BATCH_GAMES);
  const std::string plugin = "--plugin " + q(PICK_PLUGIN) + " ";
  struct Case {
    std::string args;
    const char* err;
  } cases[] = {
      {plugin + "tag-all " + q(dir_ / "none.pgn"), "cannot open"},
      {plugin + "tag-all " + q(games) + " --ambiguous maybe", "--ambiguous"},
      {plugin + "tag-all " + q(games) + " --ambiguous skip -o " + q(dir_ / "no" / "out.pgn"),
       "cannot create"},
  };
  for (const Case& c : cases) {
    run_result r = run(c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(slurp(games), BATCH_GAMES) << c.args;
  }
}

// A script drives the batch window tick by tick: ticks that come while the
// search window is open start no step, the button ends the batch.
TEST_F(Cli, ScriptDrivesTheBatchWindowTickByTick) {
  write("batch.pgn", BATCH_GAMES);
  fs::path script = write("batch.script",
                          "open batch.pgn\n"
                          "rclick\n"
                          "choose Добавить теги для всех игроков\n"
                          "expect window Добавление информации об игроках...\n"
                          "expect progress 0/4\n"
                          "expect text 0/4 имён рассмотрено\n"
                          "tick 10\n"
                          "expect progress 1/4\n"
                          "expect text Для 1 имён вся информация уже есть\n"
                          "tick 10\n"
                          "expect window Поиск в FIDE для ?Gamma\n"
                          "tick 50\n"
                          "expect window Поиск в FIDE для ?Gamma\n"
                          "key escape\n"
                          "expect window Добавление информации об игроках...\n"
                          "expect progress 2/4\n"
                          "print window\n"
                          "click Прекратить\n"
                          "expect no window\n"
                          "save out.pgn\n");
  run_result r = run("--plugin " + q(PICK_PLUGIN) + " script " + q(script));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "window: Добавление информации об игроках...\n"
            "  0\t2/4 имён рассмотрено\n"
            "  1\t1 имён пропущено\n"
            "  2\tДля 1 имён вся информация уже есть\n"
            "progress: 2/4\n"
            "button: Прекратить\n");
  EXPECT_EQ(fide_tags(slurp(dir_ / "out.pgn")), "");  // stopped before Alpha and Zeta
}

// `wait` lets the windows' loops run (the clock moving to each timer) until
// a window opens, the progress bar gets somewhere, or every window ended; a
// wait that cannot be met fails its line.
TEST_F(Cli, ScriptWaitsForWindowsAndProgress) {
  write("batch.pgn", BATCH_GAMES);
  fs::path script = write("wait.script",
                          "open batch.pgn\n"
                          "rclick\n"
                          "choose Добавить теги для всех игроков\n"
                          "wait progress 1\n"
                          "expect progress 1/4\n"
                          "wait window Поиск в FIDE для ?Gamma\n"
                          "key down\n"
                          "key enter\n"
                          "wait no window\n"
                          "expect no window\n"
                          "save out.pgn\n");
  run_result r = run("--plugin " + q(PICK_PLUGIN) + " script " + q(script));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(fide_tags(slurp(dir_ / "out.pgn")),
            "[WhiteFIDE \"200\"] [WhiteFIDE \"101\"] [BlackFIDE \"200\"] [BlackFIDE \"200\"] ");

  const std::string batch = "open batch.pgn\nrclick\nchoose Добавить теги для всех игроков\n";
  const struct {
    std::string script, err;
  } failing[] = {
      {"wait window Выбор игрока\n",
       "f.script:1: wait window Выбор игрока: no plug-in window is open"},
      {"wait sideways\n", "f.script:1: wait: \"window CAPTION\", \"no window\", \"progress N\""},
      {batch + "wait window Выбор игрока\n",
       "f.script:4: wait window Выбор игрока: still not so after a minute"},
      {batch + "wait progress 9\nkey escape\n", "f.script:4: wait progress 9: still not so"},
      {batch + "shot w.bmp\n", "f.script:4: shot: there is no screen to read on Linux"},
  };
  for (const auto& c : failing) {
    fs::path f = write("f.script", c.script);
    run_result fr = run("--plugin " + q(PICK_PLUGIN) + " script " + q(f));
    EXPECT_EQ(fr.code, 1) << c.script;
    EXPECT_NE(fr.err.find(c.err), std::string::npos) << c.script << "\n" << fr.err;
  }
}

TEST_F(Cli, TagAllOnATerminalShowsTheProgressAndTakesKeysAndCtrlC) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  fs::path games = write("batch.pgn", BATCH_GAMES);
  std::string command = host_.string() + " --home " + home_.string() + " --plugin " + PICK_PLUGIN +
                        " tag-all " + games.string() + " -o ";
  {
    TmuxSession tmux("borvin_cli_all_" + std::to_string(::getpid()));
    ASSERT_TRUE(tmux.start(command + (dir_ / "keys.pgn").string() + "; echo EXIT $?; sleep 60"));
    ASSERT_TRUE(tmux.wait_for("Поиск в FIDE для ?Gamma")) << tmux.screen();
    std::string screen = tmux.screen();
    EXPECT_NE(screen.find("1/4 имён рассмотрено"), std::string::npos) << screen;
    EXPECT_NE(screen.find("[ Прекратить ]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("│> ?Gamma (1)"), std::string::npos) << screen;
    tmux.keys("Down");
    ASSERT_TRUE(tmux.wait_for("│> ?Gamma (2)")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("EXIT 0")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("4/4 имён рассмотрено"), std::string::npos) << tmux.screen();
    EXPECT_EQ(fide_tags(slurp(dir_ / "keys.pgn")),
              "[WhiteFIDE \"200\"] [WhiteFIDE \"101\"] [BlackFIDE \"200\"] [BlackFIDE \"200\"] ");
  }
  TmuxSession tmux("borvin_cli_int_" + std::to_string(::getpid()));
  ASSERT_TRUE(tmux.start(command + (dir_ / "int.pgn").string() + "; echo EXIT $?; sleep 60"));
  ASSERT_TRUE(tmux.wait_for("│> ?Gamma (1)")) << tmux.screen();
  tmux.keys("C-c");
  ASSERT_TRUE(tmux.wait_for("EXIT 0")) << tmux.screen();
  EXPECT_NE(tmux.screen().find("stopped:  yes, Ctrl-C"), std::string::npos) << tmux.screen();
  EXPECT_EQ(fide_tags(slurp(dir_ / "int.pgn")), "");
}

// The real plug-in's batch end to end over the sample games, with the sample
// rating list imported. Only tag lines change: every game's movetext is the
// input's, and pgn-extract reads as many games from the output as from the
// input.
TEST_F(Cli, TagAllWithThePluginTagsEveryGame) {
  ASSERT_TRUE(import_sample_list());
  const std::string sample = slurp(samples_);
  fs::path games = write("games.pgn", sample);
  fs::path out = dir_ / "out.pgn";
  run_result r = run("tag-all " + q(games) + " --ambiguous first -o " + q(out));
  ASSERT_EQ(r.code, 0) << r.err;
  // Fourteen names ("Anonymous" is not collected), all looked at.
  EXPECT_NE(r.out.find("names:    14 distinct, 14 looked at"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("stopped:  no"), std::string::npos) << r.out;
  std::string tagged = slurp(out);
  std::vector<std::string> lines = lines_of(tagged);
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  // An identifier in the game (Vikoson) is completed from the list.
  EXPECT_TRUE(has("[WhiteCountry \"NOR\"]")) << tagged;
  // A clear name in two games, once against an anonymous side.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[BlackFIDE \"133058\"]") +
                std::count(lines.begin(), lines.end(), "[WhiteFIDE \"133058\"]"),
            2)
      << tagged;
  // The ambiguous "Wilson, K." gets the first candidate.
  EXPECT_TRUE(has("[BlackFIDE \"180949\"]") || has("[BlackFIDE \"14268\"]")) << tagged;
  EXPECT_EQ(slurp(games), sample);

  auto without_tags = [](const std::string& text) {
    std::string kept;
    for (const std::string& line : lines_of(text))
      if (line.rfind("[", 0) != 0) kept += line + "\n";
    return kept;
  };
  EXPECT_EQ(without_tags(tagged), without_tags(sample));
  auto games_read_by_pgn_extract = [&](const fs::path& file) {
    fs::path extracted = dir_ / (file.stem().string() + "-extracted.pgn");
    std::string command = "pgn-extract -s -o " + q(extracted) + " " + q(file) + " 2>/dev/null";
    EXPECT_EQ(std::system(("PATH=$PATH:/usr/games " + command).c_str()), 0) << command;
    std::vector<std::string> read = lines_of(slurp(extracted));
    return std::count_if(read.begin(), read.end(),
                         [](const std::string& line) { return line.rfind("[Event ", 0) == 0; });
  };
  EXPECT_EQ(games_read_by_pgn_extract(out), games_read_by_pgn_extract(games));
  EXPECT_EQ(games_read_by_pgn_extract(out), 11);
}

// ---- settings, import, page and download ---------------------------------------

TEST_F(Cli, SettingsArePrintedAsTheWindowShowsThemAndChangedThroughItsBoxes) {
  const std::string defaults =
      "save_country=1\noverwrite_country=0\nsave_sex=0\noverwrite_sex=0\nsave_title=0\n"
      "overwrite_title=0\nsave_elo=1\noverwrite_elo=0\nrename_to_fide=0\n";
  run_result r = run("settings");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, defaults);
  EXPECT_FALSE(fs::exists(home_ / "player_info.dat")) << "Escape writes nothing";

  const struct {
    const char* args;
    const char* error;
  } refused[] = {
      {"bogus=1", "unknown setting \"bogus\""},
      {"save_title=2", "save_title needs the value 0 or 1"},
      {"save_title", "save_title needs the value 0 or 1"},
  };
  for (const auto& c : refused) {
    r = run(std::string("settings ") + c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(home_ / "player_info.dat"));

  r = run("settings save_title=1 save_country=1 rename_to_fide=1");
  ASSERT_EQ(r.code, 0) << r.err;
  // The file's order: save title, sex, elo, country, overwrite the same four, rename.
  EXPECT_EQ(slurp(home_ / "player_info.dat"), std::string("\1\0\1\1\0\0\0\0\1", 9));
  r = run("settings");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("save_title=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("rename_to_fide=1\n"), std::string::npos) << r.out;
  r = run("settings save_title=0");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp(home_ / "player_info.dat"), std::string("\0\0\1\1\0\0\0\0\1", 9));
}

// A save the plug-in cannot make (it says nothing of it) is found out by the
// command, which says so and fails.
TEST_F(Cli, ASettingsSaveThatFailsIsReported) {
  fs::create_directories(home_ / "player_info.dat");  // a folder in the file's place
  run_result r = run("settings save_title=1");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the settings were not saved: " + (home_ / "player_info.dat").string() +
                       " is a folder"),
            std::string::npos)
      << r.err;
}

// The plug-in's own words for a failed save ("Возможно, диск защищён от
// записи") are kept; the system's reason comes beside them. The disk fills
// up after 4 KB (a file size limit fails writes as a full disk does).
TEST_F(Cli, AFullDiskIsReportedWithTheSystemsReason) {
  fs::path sample = fs::path(PI_SOURCE_DIR) / "examples" / "players_list_sample.txt";
  std::string command = "trap '' XFSZ; ulimit -f 8; '" + host_.string() + "' --home '" +
                        home_.string() + "' import '" + sample.string() + "' >'" +
                        (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
  fs::path script = write("full_disk.sh", command + "\n");
  EXPECT_NE(std::system(("bash " + q(script)).c_str()), 0);
  const std::string out = slurp(dir_ / "stdout"), err = slurp(dir_ / "stderr");
  EXPECT_NE(out.find("Возможно, диск защищён от записи."), std::string::npos) << out;
  EXPECT_NE(
      err.find("the system's reason: " + (home_ / "plugins" / "players.dat").string() + ".new-"),
      std::string::npos)
      << err;
  EXPECT_NE(err.find(": File too large"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(home_ / "plugins" / "players.dat"));
}

TEST_F(Cli, MistakenArgumentsAreNamedPlainly) {
  fs::path games = write("g.pgn", "[White \"A\"]\n[Black \"B\"]\n\n1. e4 *\n");
  const std::string download = " download " + q(games) + " --game 0 --white";
  const struct {
    std::string args;
    std::string said;
  } cases[] = {
      {"import " + q(dir_), dir_.string() + ": is a folder, not a rating list"},
      {"import /dev/null", "/dev/null: not a regular file (a device or a pipe)"},
      {"--site http://user:secret@127.0.0.1:9" + download, "it holds a user name or password"},
      {"--site http://127.0.0.1:9/games" + download, "it holds a path"},
      {"--site 'http://127.0.0.1:9?x=1'" + download, "it holds a query"},
      {"--site ftp://127.0.0.1:9" + download, "only http and https"},
      {"tag " + q(games) + " --game 0 --white --choose -1",
       "--choose: Value -1 not in range 0 to 9999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    run_result r = run(c.args);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 400u) << r.err;
  }
}

// A zip archive holding `members` (name, content), made with libzip.
void make_zip(const fs::path& path,
              const std::vector<std::pair<std::string, std::string>>& members) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  for (const auto& [name, content] : members) {
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
  }
  ASSERT_EQ(zip_close(z), 0);  // reads the buffers, which live until here
}

TEST_F(Cli, ImportOfTheListOrOfItsZipWritesThePlayersDatFidelistWrites) {
  fs::path sample = fs::path(PI_SOURCE_DIR) / "examples" / "players_list_sample.txt";
  std::string list = slurp(sample);
  fs::path zipped = dir_ / "players_list.zip", two = dir_ / "two.zip", none = dir_ / "none.zip";
  make_zip(zipped, {{"readme.pdf", "%PDF"}, {"players_list_foa.txt", list}});
  make_zip(two, {{"a.txt", list}, {"b.TXT", list}});
  make_zip(none, {{"players_list.xml", "<x/>"}});
  // The list without its header line, as a file and zipped.
  fs::path headless = dir_ / "headless.txt", headless_zip = dir_ / "headless.zip";
  std::ofstream(headless, std::ios::binary) << list.substr(list.find('\n') + 1);
  make_zip(headless_zip, {{"players_list.txt", slurp(headless)}});

  ASSERT_TRUE(import_sample_list());  // fidelist, into home_
  std::string expected = slurp(home_ / "plugins" / "players.dat");
  ASSERT_FALSE(expected.empty());
  for (const fs::path& source : {sample, zipped}) {
    for (const char* tool : {"borvin-host", "fidelist"}) {
      fs::path home = dir_ / (std::string(tool) + "-" + source.extension().string().substr(1));
      std::string command = q(fs::path(PI_BIN_DIR) / tool) + " --home " + q(home) + " import " +
                            q(source) + " >" + q(dir_ / "out") + " 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << slurp(dir_ / "out");
      EXPECT_EQ(slurp(home / "plugins" / "players.dat"), expected) << command;
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(home))
        left.push_back(entry.path().filename());
      std::sort(left.begin(), left.end());
      EXPECT_EQ(left.back(), "plugins") << "the unpacked list is removed: " << left.front();
    }
  }
  run_result r = run("import " + q(sample));
  EXPECT_EQ(r.out, "players.dat: " + std::to_string(expected.size()) + " bytes\n");

  const struct {
    fs::path file;
    const char* error;
  } refused[] = {
      {two, "holds 2 text files"},
      {none, "holds no text file"},
      {dir_ / "missing.txt", "no such file"},
      {headless, "does not start with the FIDE rating list's header"},
      {headless_zip, "headless.zip does not start with the FIDE rating list's header"},
  };
  for (const auto& c : refused) {
    r = run("import " + q(c.file));
    EXPECT_EQ(r.code, 1) << c.file;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.file << ": " << r.err;
  }
  EXPECT_EQ(slurp(home_ / "plugins" / "players.dat"), expected) << "a refused list changes nothing";
  // Forced, the headless list is imported (its first player taken for the header).
  r = run("import --force " + q(headless));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(slurp(home_ / "plugins" / "players.dat"), expected);
}

// Games whose White carries the identifier the local site answers to (see
// local_site.h); Black is anonymous.
fs::path site_games(const fs::path& dir) {
  std::string text;
  for (const char* id : {"1", "2", "3", "404", "500", "6", "7", "8"})
    text += std::string("[White \"Ivanova ") + id + "\"]\n[Black \"Anonymous\"]\n[WhiteFIDE \"" +
            id + "\"]\n\n1. e4 *\n\n";
  fs::path path = dir / "site.pgn";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST_F(Cli, PageIsTheSitesAddressForTheIdentifierAndAnAnonymousSideHasNone) {
  fs::path games = site_games(dir_);
  run_result r = run("page " + q(games) + " --game 3 --white");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "open: https://gamearchive.example.org/public/pinfo.jsp?id=404\n");
  r = run("page " + q(games) + " --game 3 --black");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("failure: Не могу открыть страницу\n  Имя игрока не задано"),
            std::string::npos)
      << r.out;
}

TEST_F(Cli, DownloadsAreSavedWholeAndFailuresSaveNothing) {
  ASSERT_NE(local_site(), "");
  fs::path games = site_games(dir_);
  std::string site = "--site " + local_site() + " ";
  std::string body = download_body();
  const struct {
    const char* game;
    std::string saved;  // empty with `error`: the former file stays
    const char* error;
  } cases[] = {
      {"0", body, nullptr},
      {"2", body, nullptr},  // redirected
      {"3", "", "returned error: 404"},
      {"4", "", "returned error: 500"},
      // Less than the server sent, or nothing: a good file is not replaced.
      {"1", "", "(HTTP 200) is empty; nothing is saved"},
      {"5", "", "holds a NUL byte at byte 66 of 80 (PGN text has none); nothing is saved"},
      {"6", "", "(HTTP 204) is empty"},
      {"7", "", "a redirect (HTTP 302) without a Location"},
  };
  for (const auto& c : cases) {
    fs::path out = dir_ / (std::string("out") + c.game + ".pgn");
    if (c.error) std::ofstream(out, std::ios::binary) << "good games\n";
    run_result r =
        run(site + "download " + q(games) + " --game " + c.game + " --white -o " + q(out));
    if (c.error) {
      EXPECT_EQ(r.code, 1) << c.game;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << c.game << ": " << r.err;
      EXPECT_EQ(slurp(out), "good games\n") << c.game;
      continue;
    }
    EXPECT_EQ(r.code, 0) << c.game << ": " << r.err;
    EXPECT_NE(r.err.find("downloading " + local_site()), std::string::npos) << r.err;
    EXPECT_EQ(slurp(out), c.saved) << c.game;
  }

  // Without -o: Save on the name the plug-in suggests, in the host folder.
  run_result r = run(site + "download " + q(games) + " --game 0 --white");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp(home_ / "Ivanova 1.pgn"), body);

  // A target that cannot be written.
  fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  r = run(site + "download " + q(games) + " --game 0 --white -o " + q(locked / "x.pgn"));
  fs::permissions(locked, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("failure: Партии не сохранены\n  Не получилось сохранить партии. "
                         "Возможно, диск защищён от записи."),
              std::string::npos)
        << r.out;
  }

  // An anonymous side asks for nothing.
  r = run(site + "download " + q(games) + " --game 0 --black -o " + q(dir_ / "anon.pgn"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("failure: Не могу скачать партии"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("downloading"), std::string::npos) << r.err;
}

TEST_F(Cli, AScriptDownloadsWithItsOwnAnswersAndACancelledDialogSavesNothing) {
  fs::path games = site_games(dir_);
  std::string url = "https://gamearchive.example.org/public/download.jsp?id=";
  fs::path script = write("download.script",
                          "open site.pgn\n"
                          "game 0\n"
                          "rclick\n"
                          "answer cancel\n"
                          "choose Скачать все партии Ivanova 1\n"
                          "wait download\n"
                          "expect download " +
                              url +
                              "1\n"
                              "expect no message\n"
                              "game 3\n"
                              "rclick\n"
                              "choose Скачать все партии Ivanova 404\n"
                              "wait download\n"
                              "expect download failed 404\n"
                              "game 2\n"
                              "rclick\n"
                              "answer save redirected.pgn\n"
                              "choose Скачать все партии Ivanova 3\n"
                              "wait download\n"
                              "expect download " +
                              url + "3\n");
  run_result r = run("--site " + local_site() + " script " + q(script));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "redirected.pgn"));
  EXPECT_EQ(slurp(dir_ / "redirected.pgn"), download_body());
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().extension() == ".pgn") files.push_back(entry.path().filename());
  EXPECT_EQ(files.size(), 2u) << "the cancelled dialog saved nothing";
}

TEST_F(Cli, AScriptTicksABoxOfTheSettingsWindowAndSavesIt) {
  fs::path script = write("settings.script",
                          "choose Настройки...\n"
                          "expect window Настройки\n"
                          "expect box Пол: left clear\n"
                          "click box Пол: left\n"
                          "expect box Пол: left ticked\n"
                          "click Сохранить\n"
                          "expect no window\n");
  run_result r = run("script " + q(script));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp(home_ / "player_info.dat"), std::string("\0\1\1\1\0\0\0\0\0", 9));
}

// Time slices change when the batch's window repaints, never what the batch
// does: tag-all writes the same file and prints the same summary with the
// real clock's slices, with one name a slice and with four (the stand-in's
// performance counter moving a fixed step per read), on the sample games and
// on a generated database full of ambiguous spellings, for each policy.
TEST_F(Cli, TagAllIsTheSameWhateverItsTimeSlices) {
  ASSERT_TRUE(import_sample_list());
  // Spellings of the sample list's first 400 players, in turn: as the list
  // spells them, the surname alone, surname and first initial, and a name
  // the list lacks.
  std::ifstream list(fs::path(PI_SOURCE_DIR) / "examples" / "players_list_sample.txt");
  std::string line, generated;
  std::getline(list, line);  // the header
  std::vector<std::string> names;
  for (int k = 0; k < 400 && std::getline(list, line); ++k) {
    if (line.size() < 16) continue;
    std::string name = line.substr(15, 61);
    name.erase(name.find_last_not_of(' ') + 1);
    const size_t comma = name.find(", ");
    if (comma == std::string::npos) continue;
    const std::string surname = name.substr(0, comma);
    const std::string spellings[] = {name, surname,
                                     surname + ", " + name.substr(comma + 2, 1) + ".",
                                     "Zz" + surname + ", " + std::to_string(k)};
    names.push_back(spellings[k % 4]);
  }
  for (size_t i = 0; i + 1 < names.size(); i += 2) {
    generated += "[Event \"E\"]\n[White \"" + names[i] + "\"]\n[Black \"" + names[i + 1] +
                 "\"]\n[Result \"*\"]\n\n1. e4 *\n\n";
  }
  const fs::path databases[] = {samples_, write("generated.pgn", generated)};

  // The summary without its line of seconds.
  auto summary = [](const std::string& out) {
    std::string kept;
    for (const std::string& l : lines_of(out))
      if (l.find("  time:") != 0) kept += l + "\n";
    return kept;
  };
  for (const fs::path& games : databases) {
    for (const char* policy : {"first", "skip", "stop", "ask"}) {
      std::string reference_summary, reference_pgn;
      for (const char* step_us : {"", "1000000", "3000"}) {
        SCOPED_TRACE(games.filename().string() + ", " + policy + ", counter step " + step_us);
        fs::path out = dir_ / "out.pgn";
        fs::remove(out);
        setenv("WINAPI_COUNTER_STEP_US", step_us, 1);
        run_result r = run("tag-all " + q(games) + " --ambiguous " + policy + " -o " + q(out));
        unsetenv("WINAPI_COUNTER_STEP_US");
        ASSERT_EQ(r.code, 0) << r.err;
        if (reference_pgn.empty()) {
          reference_summary = summary(r.out);
          reference_pgn = slurp(out);
          if (std::string(policy) == "first") {
            EXPECT_NE(reference_pgn.find("FIDE \""), std::string::npos);
          }
          continue;
        }
        EXPECT_EQ(summary(r.out), reference_summary);
        EXPECT_TRUE(slurp(out) == reference_pgn);
      }
    }
  }
}

// ---- the review and answers files ---------------------------------------------

// Games whose players carry names of the sample rating list as games spell
// them: clear ones, names several players share (a search window each), a
// name the list lacks and one the batch takes as anonymous. Every game
// starts with its White tag.
std::string review_games() {
  const char* const names[] = {"Okafor, Daniel",
                               "Vikoson, Jari Johan",
                               "Novak, K.",
                               "Petelova, Maria",
                               "Wilson, K.",
                               "Ahmed, Eli",
                               "Zielinsky, Josef",
                               "Whitlock, Graham",
                               "Dubois, Sebastien",
                               "ANONYMOUS",
                               "Wilson, Katherine Emma"};
  const size_t n = std::size(names);
  std::string games;
  for (size_t i = 0; i < 16; ++i)
    games += std::string("[White \"") + names[(i * 7) % n] + "\"]\n[Black \"" +
             names[(i * 3 + 1) % n] + "\"]\n\n1. e4 *\n\n";
  return games;
}

// The value of tag `tag` in game `game` of games that each start with their White tag.
std::string game_tag(const std::string& pgn, int game, const std::string& tag) {
  int at = -1;
  for (const std::string& line : lines_of(pgn)) {
    if (line.rfind("[White \"", 0) == 0) ++at;
    if (at == game && line.rfind("[" + tag + " \"", 0) == 0)
      return line.substr(tag.size() + 3, line.size() - tag.size() - 5);
  }
  return "";
}

// A review's rows, split into their fields (the header first).
std::vector<std::vector<std::string>> fields_of(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : lines_of(text)) {
    rows.emplace_back();
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) rows.back().push_back(field);
    if (!line.empty() && line.back() == '\t') rows.back().push_back("");
  }
  return rows;
}

// The review's rows with the answer column set by `answer` (from the row's fields).
std::string answered(const std::string& review,
                     const std::function<std::string(const std::vector<std::string>&)>& answer) {
  std::string out;
  auto rows = fields_of(review);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) rows[i][3] = answer(rows[i]);
    for (size_t k = 0; k < rows[i].size(); ++k) out += (k ? "\t" : "") + rows[i][k];
    out += '\n';
  }
  return out;
}

const std::vector<std::string>* review_row_of(const std::vector<std::vector<std::string>>& rows,
                                              const std::string& name) {
  for (const auto& row : rows)
    if (!row.empty() && row[0] == name) return &row;
  return nullptr;
}

// Skip and review, fill the answers in, run again on the original: the first
// candidates give what --ambiguous first gives, all "skip" what
// --ambiguous skip gives; an answer can name another candidate, one only the
// extended search finds, or one no window offers.
TEST_F(Cli, TheReviewWithItsAnswersFilledInAnswersTheWindowsOfTheNextRun) {
  ASSERT_TRUE(import_sample_list());
  const std::string original = review_games();
  fs::path games = write("games.pgn", original);
  fs::path review = dir_ / "review.tsv";
  run_result r = run("tag-all " + q(games) + " --ambiguous skip --review " + q(review) + " -o " +
                     q(dir_ / "skip.pgn"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("review: " + review.string() + ", 9 names"), std::string::npos) << r.out;
  const std::string listed = slurp(review);
  auto rows = fields_of(listed);
  ASSERT_EQ(rows.size(), 10u) << listed;
  EXPECT_EQ(rows[0][0] + "|" + rows[0][1] + "|" + rows[0][2] + "|" + rows[0][3] + "|" + rows[0][4] +
                "|" + rows[0][5],
            "name|sides|result|answer|id1|candidate1");
  // In the batch's order, with the sides an answer tags.
  std::string order;
  for (size_t i = 1; i < rows.size(); ++i) order += rows[i][0] + "=" + rows[i][2] + "; ";
  EXPECT_EQ(order,
            "ANONYMOUS=anonymous; Ahmed, Eli=window; Dubois, Sebastien=window; Novak, K.=window; "
            "Okafor, Daniel=window; Whitlock, Graham=none; Wilson, K.=window; "
            "Wilson, Katherine Emma=window; Zielinsky, Josef=window; ");
  const auto* novak = review_row_of(rows, "Novak, K.");
  ASSERT_NE(novak, nullptr);
  EXPECT_EQ((*novak)[1], "4B 5W 15B");
  EXPECT_EQ((*novak)[4] + " " + (*novak)[5], "341987 Novak, Krzysztof (SVK),  1753 ELO");
  EXPECT_EQ((*novak)[6], "73008");

  struct Case {
    const char* policy;
    std::function<std::string(const std::vector<std::string>&)> answer;
    const char* same_as;
  } cases[] = {
      {"skip", [](const auto& row) { return row.size() > 4 ? row[4] : ""; }, "first"},
      {"first", [](const auto&) { return "skip"; }, "skip"},
  };
  for (const Case& c : cases) {
    fs::path answers = write("answers.tsv", answered(listed, c.answer));
    fs::path out = dir_ / "answered.pgn";
    r = run("tag-all " + q(games) + " --ambiguous " + c.policy + " --answers " + q(answers) +
            " -o " + q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    fs::path same = dir_ / (std::string(c.same_as) + ".pgn");
    if (!fs::exists(same)) {
      ASSERT_EQ(run("tag-all " + q(games) + " --ambiguous first -o " + q(same)).code, 0);
    }
    EXPECT_EQ(slurp(out), slurp(same)) << c.same_as;
    EXPECT_NE(r.out.find("windows:  7 search windows: 7 answered from the file, 0 by a person, 0 "
                         "by --ambiguous "),
              std::string::npos)
        << r.out;
  }

  // The second candidate; a player only the extended search offers (the
  // name's two windows answered); an identifier no row has.
  fs::path answers = write("some.tsv",
                           "name\tanswer\n"
                           "Novak, K.\t73008\n"
                           "Okafor, Daniel\t253077\n"
                           "Wilson, K.\t1\n"
                           "Nobody, At All\tskip\n");
  fs::path out = dir_ / "some.pgn";
  r = run("tag-all " + q(games) + " --ambiguous skip --answers " + q(answers) + " -o " + q(out));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string tagged = slurp(out);
  EXPECT_EQ(game_tag(tagged, 4, "BlackFIDE"), "73008");
  EXPECT_EQ(game_tag(tagged, 5, "WhiteFIDE"), "73008");
  const auto* okafor = review_row_of(rows, "Okafor, Daniel");
  ASSERT_NE(okafor, nullptr);
  EXPECT_EQ(std::count(okafor->begin(), okafor->end(), "253077"), 0) << "not in the first window";
  EXPECT_EQ(game_tag(tagged, 0, "WhiteFIDE"), "253077");
  const auto* wilson = review_row_of(rows, "Wilson, K.");
  ASSERT_NE(wilson, nullptr);
  EXPECT_EQ((*wilson)[1], "1B 10W 12B");
  EXPECT_EQ(game_tag(tagged, 1, "BlackFIDE"), "");
  EXPECT_NE(r.out.find("windows:  9 search windows: 5 answered from the file, 0 by a person, 4 by "
                       "--ambiguous skip\n  answers:  4 answers in " +
                       answers.string() + ", 1 not used (no window for the name)\n  not found: " +
                       "Wilson, K. (" + answers.string() +
                       ":4): no row has FIDE identifier 1; the name was skipped\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(slurp(games), original);
}

// The candidates listed are the rows the window showed, in its order, each
// with the identifier its link leads to: here three players of one name.
TEST_F(Cli, TheReviewListsTheRowsTheWindowShowedWithTheirIdentifiers) {
  ASSERT_TRUE(import_sample_list());
  write("one.pgn", "[White \"Ahmed, Eli\"]\n[Black \"Vikoson, Jari Johan\"]\n\n1. e4 *\n\n");
  fs::path script = write("show.script",
                          "open one.pgn\n"
                          "rclick\n"
                          "choose Добавить теги для всех игроков\n"
                          "wait window Поиск в FIDE для Ahmed, Eli\n"
                          "print window\n"
                          "key escape\n"
                          "wait no window\n");
  run_result shown = run("script " + q(script));
  ASSERT_EQ(shown.code, 0) << shown.err;
  std::vector<std::string> drawn;  // "TEXT | LINK" of the candidate rows
  for (const std::string& line : lines_of(shown.out))
    if (line.find(" | ") != std::string::npos) drawn.push_back(line.substr(line.find('\t') + 1));
  ASSERT_GE(drawn.size(), 3u) << shown.out;

  fs::path review = dir_ / "review.tsv";
  run_result r = run("tag-all " + q(dir_ / "one.pgn") + " --ambiguous skip --review " + q(review));
  ASSERT_EQ(r.code, 0) << r.err;
  auto rows = fields_of(slurp(review));
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string>& row = rows[1];
  ASSERT_EQ(row.size(), 4 + 2 * drawn.size());
  // Each identifier is the list's player of that name and federation.
  const std::string list = slurp(fs::path(PI_SOURCE_DIR) / "examples" / "players_list_sample.txt");
  std::vector<std::string> shared_name_ids;
  for (size_t k = 0; k < drawn.size(); ++k) {
    const std::string& id = row[4 + 2 * k];
    const std::string& text = row[5 + 2 * k];
    EXPECT_EQ(drawn[k], text + " | GameArchive");
    std::string list_line;
    for (const std::string& line : lines_of(list))
      if (line.rfind(id + " ", 0) == 0) list_line = line;
    ASSERT_FALSE(list_line.empty()) << id;
    std::string name = list_line.substr(15, 61);
    name.erase(name.find_last_not_of(' ') + 1);
    EXPECT_EQ(text.rfind(name + " (" + list_line.substr(76, 3) + ")", 0), 0u) << text;
    if (name == "Ahmed, Eli") shared_name_ids.push_back(id);
  }
  std::sort(shared_name_ids.begin(), shared_name_ids.end());
  EXPECT_EQ(shared_name_ids, (std::vector<std::string>{"292051", "457686", "471758"}));
}

// Only the two columns that matter; a window that offers a player another
// game gives by identifier; a name with a tab in it.
TEST_F(Cli, ASmallAnswersFileAnswersMergedRowsAndNamesWithTabs) {
  ASSERT_TRUE(import_sample_list());
  const std::string original =
      "[White \"Novak, K.\"]\n[Black \"Ahmed,\tEli\"]\n[WhiteFIDE \"108104\"]\n\n1. e4 *\n\n"
      "[White \"Vikoson, Jari Johan\"]\n[Black \"Novak, K.\"]\n\n1. d4 *\n\n";
  fs::path games = write("games.pgn", original);
  fs::path review = dir_ / "review.tsv";
  run_result r = run("tag-all " + q(games) + " --ambiguous skip --review " + q(review) + " -o " +
                     q(dir_ / "skip.pgn"));
  ASSERT_EQ(r.code, 0) << r.err;
  auto rows = fields_of(slurp(review));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1][0], "Ahmed,\\tEli");
  EXPECT_EQ(rows[2][0], "Novak, K.");
  EXPECT_EQ(rows[2][1], "1B");
  // Okafor, Peter (108104) is offered for "Novak, K." because game 0 names him.
  ASSERT_EQ(rows[2].size(), 14u);
  EXPECT_EQ(rows[2][12] + " " + rows[2][13], "108104 Okafor, Peter (GAM)");

  fs::path answers =
      write("answers.tsv", "name\tanswer\nNovak, K.\t108104\nAhmed,\\tEli\t457686\n");
  fs::path out = dir_ / "out.pgn";
  r = run("tag-all " + q(games) + " --ambiguous skip --answers " + q(answers) + " -o " + q(out));
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string tagged = slurp(out);
  EXPECT_EQ(game_tag(tagged, 1, "BlackFIDE"), "108104");
  EXPECT_EQ(game_tag(tagged, 0, "BlackFIDE"), "457686");
  EXPECT_NE(r.out.find("2 answered from the file"), std::string::npos) << r.out;

  // tag --answers wins over --skip; "stop" skips the one-game window.
  fs::path one = write("one.pgn", original);
  fs::path second = write("second.tsv", "name\tanswer\nNovak, K.\t73008\n");
  r = run("tag " + q(one) + " --game 1 --black --skip --answers " + q(second));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(game_tag(slurp(one), 1, "BlackFIDE"), "73008");
  fs::path stop = write("stop.tsv", "name\tanswer\nNovak, K.\tstop\n");
  fs::path two = write("two.pgn", original);
  r = run("tag " + q(two) + " --game 1 --black --choose 0 --answers " + q(stop));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(slurp(two), original);
}

// Bad input stops the run before the plug-in starts (here the plug-in
// named does not even exist) with the file and line, and changes nothing.
TEST_F(Cli, BadAnswersFilesAreRefusedBeforeThePluginStarts) {
  fs::path games = write("games.pgn", BATCH_GAMES);
  const std::string missing_plugin = "--plugin " + q(dir_ / "none.so") + " ";
  const std::string header = "name\tsides\tresult\tanswer\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {header + "Alpha\t0W\twindow\t12x\n",
       "bad.tsv:2: the answer \"12x\" is not a FIDE identifier"},
      {header + "Alpha\t0W\n", "bad.tsv:2: the row has no \"answer\" field"},
      {"sides\tanswer\tname\n0W\t5\n", "bad.tsv:2: the row has no \"name\" field"},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       "bad.tsv:3: a NUL byte: this is not a text file"},
      {std::string("\xFF\xFEn\0a\0m\0e\0", 10), "bad.tsv: the file is UTF-16 text"},
  };
  for (const Case& c : cases) {
    fs::path bad = write("bad.tsv", c.text);
    for (const std::string& command :
         {"tag-all " + q(games) + " --ambiguous skip --answers " + q(bad),
          "tag " + q(games) + " --game 0 --white --skip --answers " + q(bad)}) {
      run_result r = run(missing_plugin + command);
      EXPECT_EQ(r.code, 1) << command;
      EXPECT_NE(r.err.find(c.error), std::string::npos) << command << "\n" << r.err;
      EXPECT_EQ(slurp(games), BATCH_GAMES);
    }
  }
  fs::path answers = write("answers.tsv", "name\tanswer\n");
  run_result r = run(missing_plugin + "tag-all " + q(games) + " --answers " + q(answers) +
                     " --review " + q(dir_ / "." / "answers.tsv"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--review and --answers name the same file"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(answers), "name\tanswer\n");
}

// A person answers on the terminal; each answer is in the file at once, so
// after Ctrl-C the next run asks only what is still open.
TEST_F(Cli, AnswersGivenOnATerminalAreKeptAndNotAskedAgain) {
  if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(import_sample_list());
  fs::path games =
      write("games.pgn",
            "[White \"Ahmed, Eli\"]\n[Black \"Novak, K.\"]\n\n1. e4 *\n\n"
            "[White \"Wilson, K.\"]\n[Black \"Vikoson, Jari Johan\"]\n\n1. d4 *\n\n"
            "[White \"Zielinsky, Josef\"]\n[Black \"Vikoson, Jari Johan\"]\n\n1. c4 *\n\n");
  fs::path answers = dir_ / "answers.tsv";
  auto command = [&](const char* out) {
    return host_.string() + " --home " + home_.string() + " tag-all " + games.string() +
           " --answers " + answers.string() + " -o " + (dir_ / out).string() +
           "; echo EXIT $?; sleep 60";
  };
  std::string ahmed;
  {
    TmuxSession tmux("borvin_cli_keep_" + std::to_string(::getpid()));
    ASSERT_TRUE(tmux.start(command("first.pgn")));
    ASSERT_TRUE(tmux.wait_for("Поиск в FIDE для Ahmed, Eli")) << tmux.screen();
    tmux.keys("Down");
    ASSERT_TRUE(tmux.wait_for("│> Ahmed, Eli (")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Поиск в FIDE для Novak, K.")) << tmux.screen();
    tmux.keys("Up Up");  // round to "Пропустить"
    ASSERT_TRUE(tmux.wait_for("│> Пропустить")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for("Поиск в FIDE для Wilson, K.")) << tmux.screen();
    // Both answers are in the file while the batch still runs.
    auto rows = fields_of(slurp(answers));
    ASSERT_EQ(rows.size(), 3u) << slurp(answers);
    EXPECT_EQ(rows[1][0], "Ahmed, Eli");
    ahmed = rows[1][1];
    EXPECT_TRUE(ahmed == "292051" || ahmed == "457686" || ahmed == "471758") << ahmed;
    EXPECT_EQ(rows[2][0] + " " + rows[2][1], "Novak, K. skip");
    tmux.keys("C-c");
    ASSERT_TRUE(tmux.wait_for("EXIT 0")) << tmux.screen();
    EXPECT_NE(tmux.screen().find("stopped:  yes, Ctrl-C"), std::string::npos) << tmux.screen();
  }
  EXPECT_EQ(lines_of(slurp(answers)).size(), 3u) << "the Escape of Ctrl-C is no answer";
  TmuxSession tmux("borvin_cli_again_" + std::to_string(::getpid()));
  ASSERT_TRUE(tmux.start(command("again.pgn")));
  ASSERT_TRUE(tmux.wait_for("Поиск в FIDE для Wilson, K.")) << tmux.screen();
  tmux.keys("Enter");
  ASSERT_TRUE(tmux.wait_for("Поиск в FIDE для Zielinsky, Josef")) << tmux.screen();
  tmux.keys("Escape");  // no answer: asked again next time
  ASSERT_TRUE(tmux.wait_for("EXIT 0")) << tmux.screen();
  std::string screen = tmux.screen();
  EXPECT_NE(screen.find("windows:  4 search windows: 2 answered from the file, 2 by a person, 0 "
                        "by --ambiguous ask"),
            std::string::npos)
      << screen;
  const std::string tagged = slurp(dir_ / "again.pgn");
  EXPECT_EQ(game_tag(tagged, 0, "WhiteFIDE"), ahmed);
  EXPECT_EQ(game_tag(tagged, 0, "BlackFIDE"), "");
  EXPECT_NE(game_tag(tagged, 1, "WhiteFIDE"), "");
  EXPECT_EQ(lines_of(slurp(answers)).size(), 4u);
}

}  // namespace

namespace {

// A rating list line in the list's fixed columns.
std::string list_line(const std::string& id, const std::string& name, const std::string& fed,
                      const std::string& rating) {
  std::string line = id;
  line.resize(15, ' ');
  line += name;
  line.resize(76, ' ');
  line += fed + " M";
  line.resize(113, ' ');
  line += rating;
  line.resize(157, ' ');
  return line + "\n";
}

}  // namespace

// The same players are found from their FIDE, native and Cyrillic
// spellings, in UTF-8, Windows-1251 and Windows-1252 files; two players
// whose Cyrillic names romanise alike open the window, whose caption shows
// the name in Cyrillic; the review writes the names as the games do.
TEST_F(Cli, NamesAsPeopleWriteThemFindThePlayerTheFideSpellingFinds) {
  const std::string header =
      slurp(fs::path(PI_SOURCE_DIR) / "examples" / "players_list_sample.txt").substr(0, 157) + "\n";
  fs::path list = write("list.txt", header + list_line("24126055", "Dubov, Daniil", "RUS", "2702") +
                                        list_line("14109603", "Karjakin, Sergey", "RUS", "2750") +
                                        list_line("4600029", "Huebner, Robert", "GER", "2500") +
                                        list_line("12500200", "Cmilyte, Viktorija", "LTU", "2500") +
                                        list_line("6303382", "Yilmaz, Mustafa", "TUR", "2620") +
                                        list_line("4100001", "Ivanov, Aleksandr", "RUS", "2500") +
                                        list_line("4100002", "Ivanov, Alexander", "RUS", "2400") +
                                        list_line("4100003", "Huber, Robert", "AUT", "2100"));
  ASSERT_EQ(std::system(("'" + (fs::path(PI_BIN_DIR) / "fidelist").string() + "' --home '" +
                         home_.string() + "' import " + q(list) + " >/dev/null 2>&1")
                            .c_str()),
            0);
  auto game = [](const std::string& white) {
    return "[White \"" + white + "\"]\n[Black \"Anonymous\"]\n\n1. e4 *\n\n";
  };
  const struct {
    const char* what;
    std::string pgn;
    std::vector<std::string> ids;  // WhiteFIDE of each game, "" for none
  } cases[] = {
      {"FIDE's spellings",
       game("Dubov, Daniil") + game("Huebner, Robert"),
       {"24126055", "4600029"}},
      {"UTF-8",
       game("Дубов, Даниил") + game("Hübner, Robert") + game("Čmilytė, Viktorija") +
           game("Yılmaz, Mustafa") + game("Карякин, Сергей") + game("Иванов, Александр"),
       {"24126055", "4600029", "12500200", "6303382", "14109603", ""}},
      {"Windows-1251",
       game("\xC4\xF3\xE1\xEE\xE2, \xC4\xE0\xED\xE8\xE8\xEB") +
           game("\xCA\xE0\xF0\xFF\xEA\xE8\xED, \xD1\xE5\xF0\xE3\xE5\xE9"),
       {"24126055", "14109603"}},
      {"Windows-1252",
       game("H\xFC\x62ner, Robert") + game("Huber, Robert"),  // \x62: b
       {"4600029", "4100003"}},
  };
  for (const auto& c : cases) {
    fs::path in = write("in.pgn", c.pgn), out = dir_ / "out.pgn", review = dir_ / "review.tsv";
    run_result r =
        run("tag-all " + q(in) + " -o " + q(out) + " --ambiguous skip --review " + q(review));
    ASSERT_EQ(r.code, 0) << c.what << r.err;
    const std::string tagged = slurp(out);
    for (size_t g = 0; g < c.ids.size(); ++g)
      EXPECT_EQ(game_tag(tagged, static_cast<int>(g), "WhiteFIDE"), c.ids[g]) << c.what << " " << g;
    if (std::string(c.what) == "UTF-8") {
      auto rows = fields_of(slurp(review));
      ASSERT_EQ(rows.size(), 2u) << c.what;
      EXPECT_EQ(rows[1][0], "Иванов, Александр");
      EXPECT_EQ(rows[1][2], "window");
      EXPECT_EQ(rows[1][4] + " " + rows[1][6], "4100001 4100002");
    }
  }
  // One game: the window's caption names the player in Cyrillic.
  fs::path one = write("one.pgn", game("Иванов, Александр"));
  fs::path script = write("one.script",
                          "open one.pgn\ngame 0\nrclick\n"
                          "choose Добавить теги для Иванов, Александр\n"
                          "expect window Поиск в FIDE для Иванов, Александр\n"
                          "expect row 0 Ivanov, Aleksandr (RUS),  2500 ELO\n"
                          "key enter\n"
                          "expect message Информация добавлена успешно\n"
                          "expect tag WhiteFIDE 4100001\n");
  run_result r = run("script " + q(script));
  EXPECT_EQ(r.code, 0) << r.out << r.err;
}
