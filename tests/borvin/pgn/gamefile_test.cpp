// A PGN file read into the game table and written back: what the plug-in
// did not change comes back byte for byte, what it changed is rewritten in
// place, in the file's encoding; broken stretches are kept and reported;
// what is not a regular file is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "pgn/gamefile.h"
#include "support/file_limits.h"

namespace fs = std::filesystem;

namespace {

class GameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("gamefile_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    clear_games(table_);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  // The names in the folder that hold ".borvin-new" (temporaries).
  std::vector<std::string> temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.find(".borvin-new") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Reads `text` from a file; false (with the message as a test failure) when refused.
  bool open(const std::string& text, gamefile_options options = {}) {
    std::string message;
    bool ok = read_games_file(write("in.pgn", text), options, table_, file_, message);
    EXPECT_TRUE(ok) << message;
    return ok;
  }
  // Writes the table to out.pgn and returns what was written.
  std::string save() {
    std::string message;
    EXPECT_TRUE(write_games_file(table_, file_, path("out.pgn"), message)) << message;
    return slurp(path("out.pgn"));
  }

  fs::path dir_;
  gametable table_;
  gamefile file_;
};

const char* const EXPORT_GAME =
    "[Event \"Spring Open\"]\n[Site \"Tula RUS\"]\n[Date \"2019.04.02\"]\n[Round \"3\"]\n"
    "[White \"Orlov, Pavel\"]\n[Black \"Haas, M.\"]\n[Result \"1-0\"]\n[WhiteFIDE \"4123456\"]\n"
    "\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 {Morphy} 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n"
    "8. c3 O-O 1-0\n\n";

// Every case of what real files hold passes through unchanged when the
// plug-in changes nothing.
TEST_F(GameFile, UnchangedGamesAreWrittenBackByteForByte) {
  const std::string cases[] = {
      EXPORT_GAME,
      std::string(EXPORT_GAME) + EXPORT_GAME,
      "\xEF\xBB\xBF[Event \"a\"]\n\n1. e4 *\n\n",
      "[Event \"a\"]\n\n[Site \"s\"]\n\n1. e4 *\n",
      "%x\n[Event \"a\"]\n;c\n\n1. e4 ; 1-0 {\n*\n\n\n\n",
      "  [ Event   \"The \"Big\" Open\" ]  \n[White \"a\"][White \"b\"]\n1. e4 *",
      "1. e4 e5 1-0\n\n1. d4 d5 0-1\n",
      "[Event \"a\"]\r\n\r\n1. e4 *\r\n\r\n[Event \"b\"]\r\r*\r\n",
      "[Event \"a\"]\n\n*\n\n[Event \"b\"]\n[Site \"Bergen]\n\n1. e4 *\n\n[Event \"c\"]\n\n*\n",
      "",
  };
  for (const std::string& text : cases) {
    if (!open(text)) continue;
    EXPECT_EQ(save(), text) << text;
  }
}

// The plug-in's change to row `row`: tag `name` set to `value`.
struct change {
  int32_t row;
  const char* name;
  const char* value;
};

TEST_F(GameFile, ChangedTagsAreRewrittenInPlace) {
  struct Case {
    const char* what;
    std::string in;
    std::vector<change> changes;
    std::string out;
  };
  const Case cases[] = {
      {"a value replaced, a tag added after the last tag line",
       "[Event \"a\"]\n[White \"Orlov\"]  \n[Black \"b\"]\n\n1. e4 *\n\n[Event \"z\"]\n\n*\n",
       {{0, "White", "Orlov, P."}, {0, "WhiteFIDE", "4100012"}},
       "[Event \"a\"]\n[White \"Orlov, P.\"]  \n[Black \"b\"]\n[WhiteFIDE \"4100012\"]\n\n"
       "1. e4 *\n\n[Event \"z\"]\n\n*\n"},
      {"a roster tag the game lacks is added once set; its unknown value is not written",
       "[Event \"a\"]\n\n*\n",
       {{0, "Black", "Haas"}, {0, "Site", "?"}},
       "[Event \"a\"]\n[Black \"Haas\"]\n\n*\n"},
      {"a tag given twice: the first one changes, the second stays",
       "[White \"a\"]\n[White \"b\"]\n\n*\n",
       {{0, "White", "c"}},
       "[White \"c\"]\n[White \"b\"]\n\n*\n"},
      {"a pair among others on its line; quotes escaped as they are written",
       "[Event \"a\"] [Site \"s\"] [Round \"1\"]\r\n\r\n*\r\n",
       {{0, "Site", "the \"s\""}},
       "[Event \"a\"] [Site \"the \\\"s\\\"\"] [Round \"1\"]\r\n\r\n*\r\n"},
      {"blank lines, comments and escape lines in the tag section stay",
       "[Event \"a\"]\n\n;c\n%e\n[Site \"s\"]\n\n*\n",
       {{0, "Event", "b"}, {0, "Opening", "x"}},
       "[Event \"b\"]\n\n;c\n%e\n[Site \"s\"]\n[Opening \"x\"]\n\n*\n"},
      {"a game without tags gets a tag section",
       "1. e4 *\r\n\r\n[Event \"z\"]\r\n\r\n*\r\n",
       {{0, "White", "w"}},
       "[White \"w\"]\r\n\r\n1. e4 *\r\n\r\n[Event \"z\"]\r\n\r\n*\r\n"},
      {"a game whose tag line ends the file",
       "[Event \"a\"]",
       {{0, "Site", "s"}},
       "[Event \"a\"]\n[Site \"s\"]\n"},
      {"a broken stretch between changed games stays",
       "[Event \"a\"]\n\n*\n\n[Event \"b\n\n*\n\n[Event \"c\"]\n\n*\n",
       {{0, "Round", "1"}, {1, "Round", "2"}},
       "[Event \"a\"]\n[Round \"1\"]\n\n*\n\n[Event \"b\n\n*\n\n[Event \"c\"]\n[Round "
       "\"2\"]\n\n*\n"},
      {"tag lines broken by a CR, then a LF: the added line ends as the last one did, so the "
       "blank line before the next game stays one",
       "[Event \"a\"]\r[Site \"s\"]\n\n[Event \"b\"]",
       {{0, "Round", "1"}, {1, "Round", "2"}},
       "[Event \"a\"]\r[Site \"s\"]\n[Round \"1\"]\n\n[Event \"b\"]\r[Round \"2\"]\r"},
      {"a value set back to what it was rewrites nothing",
       "[Event  \"a\" ]\n\n*\n",
       {{0, "Event", "x"}, {0, "Event", "a"}},
       "[Event  \"a\" ]\n\n*\n"},
  };
  for (const Case& c : cases) {
    if (!open(c.in)) continue;
    for (const change& ch : c.changes) ASSERT_TRUE(set_tag(table_, ch.row, ch.name, ch.value));
    EXPECT_EQ(save(), c.out) << c.what;
  }
}

// Names in UTF-8 that Windows-1251 cannot hold (Chinese, German, Turkish;
// the plug-in is shown the German one folded) come back as they were while the plug-in writes tags
// into the same games; the plug-in's Windows-1251 values are written in UTF-8.
TEST_F(GameFile, Utf8FileLosesNothingWhileThePluginWritesIntoIt) {
  const std::string white = "\xE7\x8E\x8B\xE7\x9A\x93";      // Chinese
  const std::string black = "M\xC3\xBCller, J\xC3\xBCrgen";  // German
  const std::string site =
      "\xC4\xB0"
      "stanbul \xC5\x9F"
      "ehri";                                                               // Turkish
  const std::string cyrillic = "\xD0\x9E\xD1\x80\xD0\xBB\xD0\xBE\xD0\xB2";  // UTF-8 "Orlov"
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    const std::string head = bom + "[Event \"Cup\"]\n[Site \"" + site + "\"]\n[White \"" + white +
                             "\"]\n[Black \"" + black + "\"]\n";
    const std::string moves = "\n1. e4 {\xE5\xA5\xBD} e5 *\n\n[White \"" + cyrillic + "\"]\n\n*\n";
    if (!open(head + moves)) continue;
    EXPECT_EQ(table_.encoding, text_encoding::utf8);
    EXPECT_EQ(tag_value(table_, 0, "Black"), "Mueller, Juergen");
    EXPECT_EQ(tag_value(table_, 1, "White"), "\xCE\xF0\xEB\xEE\xE2");
    ASSERT_TRUE(set_tag(table_, 0, "WhiteFIDE", "8600015"));
    ASSERT_TRUE(set_tag(table_, 0, "Annotator", "\xCE\xF0\xEB\xEE\xE2"));  // Windows-1251
    ASSERT_TRUE(set_tag(table_, 1, "WhiteFIDE", "4100012"));
    EXPECT_EQ(save(), head + "[WhiteFIDE \"8600015\"]\n[Annotator \"" + cyrillic + "\"]\n" +
                          "\n1. e4 {\xE5\xA5\xBD} e5 *\n\n[White \"" + cyrillic +
                          "\"]\n[WhiteFIDE \"4100012\"]\n\n*\n");
  }
}

TEST_F(GameFile, EncodingIsDetectedOrForced) {
  const std::string utf8 = "[White \"\xD0\x9E\xD1\x80\xD0\xBB\xD0\xBE\xD0\xB2\"]\n\n*\n";
  const std::string cp1251 = "[White \"\xCE\xF0\xEB\xEE\xE2\"]\n\n*\n";
  struct Case {
    std::string text;
    text_encoding forced, read_as;
    std::string white;  // as the plug-in sees it
  };
  const Case cases[] = {
      {utf8, text_encoding::automatic, text_encoding::utf8, "\xCE\xF0\xEB\xEE\xE2"},
      {cp1251, text_encoding::automatic, text_encoding::cp1251, "\xCE\xF0\xEB\xEE\xE2"},
      {utf8, text_encoding::cp1251, text_encoding::cp1251,
       "\xD0\x9E\xD1\x80\xD0\xBB\xD0\xBE\xD0\xB2"},
      {"[White \"a\"]\n\n*\n", text_encoding::utf8, text_encoding::utf8, "a"},
  };
  for (const Case& c : cases) {
    gamefile_options options;
    options.encoding = c.forced;
    if (!open(c.text, options)) continue;
    EXPECT_EQ(table_.encoding, c.read_as) << c.text;
    EXPECT_EQ(tag_value(table_, 0, "White"), c.white) << c.text;
  }
}

// Names as people write them reach the plug-in as FIDE's list writes them:
// a Latin letter Windows-1251 lacks as its ASCII form, Cyrillic as it is,
// anything else as '?'.
TEST(TextCode, LettersWindows1251LacksAreFoldedAsFideWritesThem) {
  const struct {
    const char* utf8;
    const char* shown;
  } cases[] = {
      {"Hübner, Robert", "Huebner, Robert"},
      {"Blübaum, Matthias", "Bluebaum, Matthias"},
      {"Şahin, Türker", "Sahin, Tuerker"},
      {"Čmilytė, Viktorija", "Cmilyte, Viktorija"},
      {"Kvaløy, Aksel Bu", "Kvaloy, Aksel Bu"},
      {"Pérez Candelario, Manuel", "Perez Candelario, Manuel"},
      {"Großmann, Ærøskøbing", "Grossmann, Aeroskobing"},
      {"Đukić, Nikola", "Djukic, Nikola"},
      {"Məmmədyarov, Şəhriyar", "Mammadyarov, Sahriyar"},
      {"Świercz, Dariusz; Ólafsson, Þröstur; Guðmundsson",
       "Swiercz, Dariusz; Olafsson, Throestur; Gudmundsson"},
      {"Nguyễn Ngọc Trường Sơn", "Nguyen Ngoc Truong Son"},
      {"Дубов, Даниил", "\xC4\xF3\xE1\xEE\xE2, \xC4\xE0\xED\xE8\xE8\xEB"},
      {"Dubov (Дубов), Čedomir", "Dubov (\xC4\xF3\xE1\xEE\xE2), Cedomir"},
      {"丁立人", "???"},
      {"\xF0\x9F\x98\x80", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_to_cp1251(c.utf8), c.shown) << c.utf8;
    EXPECT_EQ(utf8_to_cp1251(cp1251_to_utf8(c.shown)), c.shown) << c.utf8;
  }
  // The same letters from Windows-1252 bytes.
  EXPECT_EQ(cp1252_to_cp1251("H\xFC"
                             "bner, \xC6sa \x8A\x9C"),
            "Huebner, Aesa Soe");
  EXPECT_EQ(file_text_to_utf8("H\xFC"
                              "bner",
                              text_encoding::cp1252),
            "Hübner");
  EXPECT_EQ(cp1251_to_file_text("Huebner, Robert", text_encoding::cp1252), "Huebner, Robert");
}

// The encoding of a file whose values are not all UTF-8 is voted by their
// words: high bytes between ASCII letters are Latin, words of high bytes
// Cyrillic; unless forced.
TEST_F(GameFile, Windows1252IsToldFromWindows1251ByItsWordsOrForced) {
  auto game = [](const std::string& white, const std::string& black) {
    return "[White \"" + white + "\"]\n[Black \"" + black + "\"]\n\n1. e4 *\n\n";
  };
  const std::string latin = game(
                                "H\xFC"
                                "bner, Robert",
                                "P\xE9rez, Jos\xE9") +
                            game("Kasparov, Garry", "M\xFCller, J\xF6rg");
  const std::string cyrillic =
      game("\xC4\xF3\xE1\xEE\xE2, \xC4\xE0\xED\xE8\xE8\xEB", "Carlsen, Magnus");
  // A Russian file with a Cyrillic а (0xE0) inside a Latin name.
  const std::string look_alike =
      game("C\xE0rlsen, Magnus", "\xC8\xE2\xE0\xED\xEE\xE2, \xC8\xE2\xE0\xED");
  const struct {
    std::string text;
    text_encoding forced, read_as;
    std::string white;  // as the plug-in sees it
  } cases[] = {
      {latin, text_encoding::automatic, text_encoding::cp1252, "Huebner, Robert"},
      {cyrillic, text_encoding::automatic, text_encoding::cp1251,
       "\xC4\xF3\xE1\xEE\xE2, \xC4\xE0\xED\xE8\xE8\xEB"},
      {look_alike, text_encoding::automatic, text_encoding::cp1251, "C\xE0rlsen, Magnus"},
      {game("Kasparov, Garry", "Carlsen, Magnus") + game("Gr\xFCnfeld, Ernst", "Anand, V"),
       text_encoding::automatic, text_encoding::cp1252, "Kasparov, Garry"},
      {cyrillic, text_encoding::cp1252, text_encoding::cp1252, "Aeoaia, Aeaieee"},
      {latin, text_encoding::cp1251, text_encoding::cp1251,
       "H\xFC"
       "bner, Robert"},
  };
  for (const auto& c : cases) {
    gamefile_options options;
    options.encoding = c.forced;
    if (!open(c.text, options)) continue;
    EXPECT_EQ(table_.encoding, c.read_as) << c.text;
    EXPECT_EQ(tag_value(table_, 0, "White"), c.white) << c.text;
    // Values the plug-in leaves are written back in the file's own bytes.
    EXPECT_EQ(save(), c.text);
  }
  // A value the plug-in sets is written in Windows-1252.
  if (!open(latin)) return;
  ASSERT_TRUE(set_tag(table_, 0, "WhiteFIDE", "4600010"));
  ASSERT_TRUE(set_tag(table_, 1, "Black", "Mueller, Joerg"));  // as the plug-in was shown it
  ASSERT_TRUE(set_tag(table_, 1, "White", "Kasparov, G."));
  std::string expected = latin;
  expected.insert(expected.find("\n\n1. e4"), "\n[WhiteFIDE \"4600010\"]");
  expected.replace(expected.find("Kasparov, Garry"), 15, "Kasparov, G.");
  EXPECT_EQ(save(), expected);
}

TEST_F(GameFile, BrokenGameInTheMiddleIsKeptAndReported) {
  const std::string text =
      "[Event \"a\"]\n\n1. e4 *\n\n[Event \"b\"]\n[Site \"Bergen]\n\n1. d4 *\n\n"
      "[Event \"c\"]\n\n1. c4 *\n\n[Event \"d\"] x\n\n*\n";
  std::ostringstream warnings;
  gamefile_options options;
  options.warnings = &warnings;
  if (!open(text, options)) return;
  ASSERT_EQ(game_count(table_), 2);
  EXPECT_EQ(tag_value(table_, 1, "Event"), "c");
  EXPECT_EQ(file_.skipped, 2);
  std::string in = path("in.pgn");
  EXPECT_EQ(warnings.str(),
            in +
                ":6: value of tag Site is not closed by a double quote; the stretch is kept as it "
                "stands and not shown to the plug-in\n" +
                in +
                ":14: unexpected text after a tag pair; the stretch is kept as it stands and "
                "not shown to the plug-in\n" +
                in + ": 2 stretches are not read as games and will be written back unchanged\n");
  ASSERT_TRUE(set_tag(table_, 1, "Round", "3"));
  std::string expected = text;
  expected.insert(expected.find("[Event \"c\"]\n") + 12, "[Round \"3\"]\n");
  EXPECT_EQ(save(), expected);

  // Strict reading refuses the file and keeps the table.
  options.strict = true;
  std::string message;
  EXPECT_FALSE(read_games_file(write("in2.pgn", text), options, table_, file_, message));
  EXPECT_EQ(message, path("in2.pgn") + ":6: value of tag Site is not closed by a double quote");
  EXPECT_EQ(game_count(table_), 2);
}

TEST_F(GameFile, WhatIsNotARegularFileIsRefused) {
  std::string fifo = path("fifo.pgn");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* message_part;
  };
  const Case cases[] = {
      {"/dev/zero", "not a regular file"},
      {fifo, "not a regular file"},
      {dir_.string(), "is a folder"},
      {path("missing.pgn"), "cannot open"},
  };
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(read_games_file(c.path, {}, table_, file_, message)) << c.path;
    EXPECT_EQ(message.rfind(c.path + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  }
}

// Saving over the open file makes the new file the source: later changes
// and saves build on it.
TEST_F(GameFile, SavingOverTheOpenFileTwice) {
  const std::string text = "[Event \"a\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n1. d4 *\n\n";
  if (!open(text)) return;
  std::string in = path("in.pgn");
  std::string message;
  ASSERT_TRUE(set_tag(table_, 0, "White", "Orlov"));
  ASSERT_TRUE(write_games_file(table_, file_, in, message)) << message;
  ASSERT_TRUE(set_tag(table_, 1, "Black", "Haas"));
  ASSERT_TRUE(set_tag(table_, 0, "White", "Orlov, P."));
  ASSERT_TRUE(write_games_file(table_, file_, in, message)) << message;
  EXPECT_EQ(slurp(in),
            "[Event \"a\"]\n[White \"Orlov, P.\"]\n\n1. e4 *\n\n[Event \"b\"]\n[Black \"Haas\"]\n\n"
            "1. d4 *\n\n");
  EXPECT_TRUE(temporaries().empty());
}

TEST_F(GameFile, SourceChangedSinceOpeningIsNotSaved) {
  if (!open("[Event \"a\"]\n\n*\n")) return;
  write("in.pgn", "[Event \"other\"]\n\n*\n");
  std::string message;
  EXPECT_FALSE(write_games_file(table_, file_, path("out.pgn"), message));
  EXPECT_NE(message.find("changed since it was opened"), std::string::npos) << message;
  EXPECT_FALSE(fs::exists(path("out.pgn")));
  EXPECT_TRUE(temporaries().empty());
}

// A target that is a device, a pipe or a folder stays what it is, and a
// write-protected one is replaced only when asked to.
TEST_F(GameFile, TargetsThatMustNotBeReplacedAreRefused) {
  const std::string text = "[Event \"a\"]\n\n1. e4 *\n\n";
  if (!open(text)) return;
  ASSERT_TRUE(set_tag(table_, 0, "White", "Orlov"));
  const std::string fifo = path("fifo.pgn");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(path("folder.pgn"));
  const std::string locked = write("locked.pgn", "old games\n");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A character device of our own is not to be had without root: /dev/null
  // is taken, and as root it is the very file that must survive.
  struct refused_case {
    std::string target;
    const char* message_part;
  };
  const refused_case cases[] = {
      {"/dev/null", "not a regular file"},
      {fifo, "not a regular file"},
      {path("folder.pgn"), "is a folder"},
      {locked, "is write-protected"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string message;
    EXPECT_FALSE(write_games_file(table_, file_, c.target, message));
    EXPECT_EQ(message.rfind(c.target + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << message;
  }
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(slurp(locked), "old games\n");
  EXPECT_TRUE(temporaries().empty());

  save_options force;  // --force
  force.replace_protected = true;
  std::string message;
  EXPECT_TRUE(write_games_file(table_, file_, locked, message, force)) << message;
  EXPECT_EQ(slurp(locked), "[Event \"a\"]\n[White \"Orlov\"]\n\n1. e4 *\n\n");
  EXPECT_EQ(fs::status(locked).permissions() & fs::perms::owner_write, fs::perms::none);
}

// Another program writing the source while it is saved: an appended game or
// an edit in place. The save would lose it, so it replaces nothing.
TEST_F(GameFile, ASourceWrittenDuringTheSaveIsNotLost) {
  const std::string text = "[Event \"a\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n1. d4 *\n\n";
  struct race_case {
    const char* what;
    void (*change)(const std::string& source);
  };
  const race_case cases[] = {
      {"a game appended",
       [](const std::string& source) {
         std::ofstream(source, std::ios::binary | std::ios::app) << "[Event \"c\"]\n\n1. c4 *\n\n";
       }},
      {"an edit in place, same size",
       [](const std::string& source) {
         std::fstream f(source, std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(-5, std::ios::end);
         f << "1-0\n\n";
       }},
  };
  for (const race_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!open(text)) return;
    const std::string in = path("in.pgn");
    const auto opened_time = fs::last_write_time(in);
    ASSERT_TRUE(set_tag(table_, 0, "White", "Orlov"));
    save_options options;
    options.after_copy = [&c, opened_time](const std::string& source) {
      c.change(source);
      fs::last_write_time(source, opened_time);  // a clock too coarse to tell
    };
    std::string message;
    const bool saved = write_games_file(table_, file_, in, message, options);
    EXPECT_FALSE(saved);
    EXPECT_NE(message.find("changed while it was being saved"), std::string::npos) << message;
    EXPECT_NE(slurp(in), text);  // what the other program wrote is there
    EXPECT_TRUE(temporaries().empty());
  }
}

// A link is saved through: the file it leads to is replaced, the link stays.
TEST_F(GameFile, SavingThroughASymbolicLinkReplacesItsTarget) {
  const std::string text = "[Event \"a\"]\n\n1. e4 *\n\n";
  if (!open(text)) return;
  write("real.pgn", text);
  fs::create_directory(path("sub"));
  fs::create_symlink("../real.pgn", path("sub/link.pgn"));
  ASSERT_TRUE(set_tag(table_, 0, "White", "Orlov"));
  std::string message;
  ASSERT_TRUE(write_games_file(table_, file_, path("sub/link.pgn"), message)) << message;
  EXPECT_TRUE(fs::is_symlink(path("sub/link.pgn")));
  EXPECT_EQ(slurp(path("real.pgn")), "[Event \"a\"]\n[White \"Orlov\"]\n\n1. e4 *\n\n");
  EXPECT_TRUE(temporaries().empty());
}

// What killed runs left beside the target: the temporary of a run whose
// process is gone is removed; one of a live process, and the fixed name of
// earlier versions (here a folder, which used to stop every save), stay.
TEST_F(GameFile, TemporariesOfKilledRunsAreRemovedAndOthersLeftAlone) {
  if (!open("[Event \"a\"]\n\n*\n")) return;
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = "out.pgn.borvin-new-" + std::to_string(gone) + "-0";
  const std::string live = "out.pgn.borvin-new-" + std::to_string(getppid()) + "-3";
  write(dead, "half");
  write(live, "half");
  fs::create_directory(path("out.pgn.borvin-new"));
  std::string message;
  ASSERT_TRUE(write_games_file(table_, file_, path("out.pgn"), message)) << message;
  EXPECT_EQ(slurp(path("out.pgn")), "[Event \"a\"]\n\n*\n");
  EXPECT_EQ(temporaries(), (std::vector<std::string>{"out.pgn.borvin-new", live}));
}

// A full disk: the write fails, the target keeps its bytes and no
// temporary stays behind.
TEST_F(GameFile, AFullDiskLeavesTheTargetAsItWas) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "[Event \"" + std::to_string(i) + "\"]\n\n1. e4 e5 *\n\n";
  if (!open(text)) return;
  write("out.pgn", "old");
  ASSERT_TRUE(set_tag(table_, 0, "White", "Orlov"));
  std::string message;
  {
    full_disk_scope full(10000);
    EXPECT_FALSE(write_games_file(table_, file_, path("out.pgn"), message));
  }
  EXPECT_NE(message.find(path("out.pgn")), std::string::npos) << message;
  EXPECT_EQ(slurp(path("out.pgn")), "old");
  EXPECT_TRUE(temporaries().empty());
}

// Stretches of a megabyte or more are copied inside the kernel where it
// can, through the process's buffer where it cannot (another file system,
// or the kernel copy switched off): the same bytes either way; a full disk
// still fails the save.
TEST_F(GameFile, LargeStretchesAreCopiedTheSameByTheKernelOrNot) {
  std::string text;
  while (text.size() < 3 * KERNEL_COPY_MIN) text += EXPORT_GAME;
  if (!open(text)) return;
  const int32_t middle = game_count(table_) / 2;
  ASSERT_TRUE(set_tag(table_, middle, "Round", "42"));
  std::string expected = text;
  size_t round = expected.find("[Round \"3\"]", middle * std::string(EXPORT_GAME).size());
  expected.replace(round, std::string("[Round \"3\"]").size(), "[Round \"42\"]");

  std::vector<std::string> targets = {path("kernel.pgn"), path("plain.pgn")};
  // /dev/shm is another file system than the temporary folder's on most machines.
  fs::path elsewhere = fs::path("/dev/shm") / ("gamefile_test_" + std::to_string(::getpid()));
  std::error_code ec;
  if (fs::create_directories(elsewhere, ec)) targets.push_back((elsewhere / "out.pgn").string());
  for (const std::string& target : targets) {
    std::string message;
    save_options options;
    options.kernel_copy = target != path("plain.pgn");
    EXPECT_TRUE(write_games_file(table_, file_, target, message, options)) << message;
    EXPECT_TRUE(slurp(target) == expected) << target;
  }
  fs::remove_all(elsewhere, ec);

  write("out.pgn", "old");
  std::string message;
  {
    full_disk_scope full(KERNEL_COPY_MIN / 2);
    EXPECT_FALSE(write_games_file(table_, file_, path("out.pgn"), message));
  }
  EXPECT_EQ(slurp(path("out.pgn")), "old");
  EXPECT_TRUE(temporaries().empty());
}

// pgn-extract reads the host's output as the same number of games. Skipped
// when pgn-extract is not installed (scripts/setup.sh installs it).
TEST_F(GameFile, PgnExtractReadsTheOutputBackGameForGame) {
  std::string tool;
  for (const char* candidate : {"/usr/games/pgn-extract", "/usr/bin/pgn-extract"})
    if (::access(candidate, X_OK) == 0) tool = candidate;
  if (tool.empty()) GTEST_SKIP() << "pgn-extract is not installed";
  std::string text = slurp(std::string(PI_SOURCE_DIR) + "/examples/games.pgn");
  text += "[Event \"a\"]\n\n[Site \"s\"]\n\n1. e4 e5 *\n\n1. d4 d5 1-0\n\n";
  if (!open(text)) return;
  for (int32_t row = 0; row < game_count(table_); ++row)
    ASSERT_TRUE(set_tag(table_, row, "WhiteFIDE", std::to_string(4100000 + row).c_str()));
  save();
  std::string extracted = path("extracted.pgn");
  std::string command = tool + " -s -o '" + extracted + "' '" + path("out.pgn") + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::istringstream lines(slurp(extracted));
  int32_t games = 0, fide_tags = 0;
  for (std::string line; std::getline(lines, line);) {
    games += line.rfind("[Event ", 0) == 0;
    fide_tags += line.rfind("[WhiteFIDE ", 0) == 0;
  }
  EXPECT_EQ(games, game_count(table_));
  EXPECT_EQ(fide_tags, game_count(table_));
}

}  // namespace
