// borvin-host run as a program with the real plug-in: the player submenu,
// the sorted view, the PGN round trip through a script, and bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct run_result {
  int code = -1;
  std::string out;
  std::string err;
};

// Reads the whole file in binary mode, so '\r' bytes survive and CRLF text compares exactly. A
// file that cannot be opened gives an empty string, because the iterator range is then empty.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Splits on '\n' only, so a final newline adds no empty last line: "a\nb\n" gives two lines. Any
// '\r' stays at the end of its line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test gets its own temporary folder, named from the process id and the test name, so
// parallel test processes do not share files.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // PI_BIN_DIR and PI_SOURCE_DIR are supplied at build time and point to the built host and to
    // the source tree.
    host_ = fs::path(PI_BIN_DIR) / "borvin-host";
    samples_ = fs::path(PI_SOURCE_DIR) / "examples" / "games.pgn";
    dir_ = fs::temp_directory_path() /
           ("cli_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left under the same name before the folder is created again.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The home folder is not created here; MenuOfASampleGameHasElevenItemsWithItsNames checks that
    // the host creates plugins under it.
    home_ = dir_ / "home";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs borvin-host with a temporary host folder and `args` (already quoted).
  run_result run(const std::string& args) {
    // std::system returns only a status, so stdout and stderr go to files in dir_. Each run
    // overwrites both files.
    fs::path out = dir_ / "stdout", err = dir_ / "stderr";
    // --home always comes first, so every run uses the test's own host folder. args can still
    // start with options such as --strict or --plugin before the command.
    std::string command = "'" + host_.string() + "' --home '" + home_.string() + "' " + args +
                          " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(command.c_str());
    run_result r;
    // A host ended by a signal records -1, so ASSERT_EQ(code, 0) fails for it.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  // Binary mode keeps CRLF text exactly. The temporary stream is flushed and closed at the end of
  // the statement, before the path is returned.
  fs::path write(const char* name, const std::string& text) {
    fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Wraps a path in single quotes for the shell command built by run.
  static std::string q(const fs::path& path) {
    std::string quoted = "'";  // built in steps: g++ 12 warns wrongly on "'" + ... + "'"
    quoted += path.string();
    quoted += '\'';
    return quoted;
  }

  fs::path host_, samples_, dir_, home_;
};

// The menu expected when no game is current: one "index, tab, caption" line per item.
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
  // With a current game the menu has eleven lines. The player names go into items 0, 1 and 5 to 8;
  // items 2 to 4 and 9 to 10 are fixed.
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
    // rfind(prefix, 0) == 0 is a starts-with test. The text after " на " is not checked.
    EXPECT_EQ(lines[5].rfind("5\t" + white + " на ", 0), 0u) << lines[5];
    EXPECT_EQ(lines[6].rfind("6\t" + black + " на ", 0), 0u) << lines[6];
    EXPECT_EQ(lines[7], "7\tСкачать все партии " + white);
    EXPECT_EQ(lines[8], "8\tСкачать все партии " + black);
    EXPECT_EQ(lines[9], "9\t----");
    EXPECT_EQ(lines[10], "10\tНастройки...");
  }
  // Merely running the host with --home leaves a plugins folder there.
  EXPECT_TRUE(fs::is_directory(home_ / "plugins"));
}

TEST_F(Cli, NoCurrentGameLeavesTheFourFixedItems) {
  fs::path empty = write("empty.pgn", "");
  // The braces form a list of std::strings: a game number the sample has no game for, a negative
  // number, and a file with no games at all.
  for (std::string args :
       {"menu " + q(samples_) + " --game 10", "menu " + q(samples_) + " --game -1",
        "menu " + q(empty) + " --game 0"}) {
    run_result r = run(args);
    ASSERT_EQ(r.code, 0) << args << "\n" << r.err;
    EXPECT_EQ(lines_of(r.out), FOUR_FIXED_ITEMS) << args;
  }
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
  // The file order is Carter, Adams, Baker, so without --sort game 0 is Carter. Sorted by White
  // the view is Adams, Baker, Carter, so game 0 is Adams, game 1 is Baker and game 2 is Carter.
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
  // Builds a Windows line-break copy by putting '\r' before each '\n'. Both copies must come back
  // unchanged.
  for (char c : sample) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  for (const std::string& text : {sample, crlf}) {
    fs::path pgn = write("games.pgn", text);
    // The script names games.pgn without a folder; the file lies next to the script in dir_. The
    // script moves to game 3, sorts, moves to game 0 and saves, so both the sorted and unsorted
    // views are touched before writing.
    fs::path script =
        write("round.script", "open games.pgn\ngame 3\nrclick\nsort white\ngame 0\nrclick\nsave\n");
    // The inode is read before the run so a rewritten file can be told apart from one left
    // untouched.
    struct stat before {};
    ::stat(pgn.c_str(), &before);
    run_result r = run("script " + q(script));
    ASSERT_EQ(r.code, 0) << r.err;
    struct stat after {};
    ::stat(pgn.c_str(), &after);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file was written and renamed over it
    EXPECT_EQ(slurp(pgn), text);
    // The temporary file used while saving must not remain afterwards.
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
  // A library path given at build time; the case using it expects the host to report that
  // StartBorvinProc is not exported.
  fs::path noexports = fs::path(NOEXPORTS_PLUGIN);
  struct Case {
    std::string args;
    std::string error;
  };
  // Each case must fail with a nonzero code and a message containing the given text. Passing
  // good.pgn as --plugin checks that a file which is not a library is refused.
  const Case cases[] = {
      {"menu " + q(dir_ / "missing.pgn"), (dir_ / "missing.pgn").string() + ": cannot open"},
      {"--strict menu " + q(bad), bad.string() + ":6: "},
      {"--strict script " + q(save_bad), bad.string() + ":6: "},
      {"menu /dev/zero", "/dev/zero: not a regular file"},
      {"script " + q(dir_ / "missing.script"), "cannot open the script"},
      {"--plugin " + q(dir_ / "none.so") + " script " + q(save_good), "no such plug-in file"},
      {"--plugin " + q(noexports) + " script " + q(save_good), "does not export StartBorvinProc"},
      {"--plugin " + q(good) + " menu " + q(good), "cannot load the plug-in"},
  };
  for (const Case& c : cases) {
    // The write time is checked as well as the content, so a run that rewrote good.pgn with
    // identical text is still caught.
    auto before = fs::last_write_time(good);
    run_result r = run(c.args);
    EXPECT_NE(r.code, 0) << c.args;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.args << "\n" << r.err;
    // Every error message begins with the program's prefix.
    EXPECT_EQ(r.err.rfind("borvin-host: ", 0), 0u) << r.err;
    EXPECT_EQ(slurp(bad), bad_text);
    EXPECT_EQ(slurp(good), good_text);
    EXPECT_EQ(fs::last_write_time(good), before) << c.args;
  }
}

// Without --strict the broken game is reported with its line, the others are
// read, and saving writes the file back as it was.
TEST_F(Cli, BrokenGameIsReportedAndKept) {
  const std::string text = "[Event \"x\"]\n\n1. e4 *\n\n[Event \"y\"]\n[Site \"Bergen]\n\n*\n";
  fs::path bad = write("bad.pgn", text);
  // "expect tag Event x" checks that the first, intact game was read.
  fs::path script = write("save.script", "open bad.pgn\ngame 0\nexpect tag Event x\nsave\n");
  run_result r = run("script " + q(script));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(bad.string() + ":6: value of tag Site is not closed"), std::string::npos)
      << r.err;
  // The broken stretch is counted in the summary, and the run still exits with 0.
  EXPECT_NE(r.err.find("1 stretch is not read as a game"), std::string::npos) << r.err;
  // The save keeps the unreadable stretch as it was in the file.
  EXPECT_EQ(slurp(bad), text);
}

}  // namespace
