// PGN reading and writing: the export form round trip, what other input is
// normalised to, and the errors with their line numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pgn.h"

namespace {

// A parse failure is reported as a test failure with its line and message, without stopping the
// test.
std::string reformat(std::string_view text) {
  pgn_file file;
  pgn_error error;
  EXPECT_TRUE(parse_pgn(text, file, error)) << error.line << ": " << error.message;
  return format_pgn(file);
}

// Export form: seven roster tags, a further tag, a blank line, movetext over two lines, and a
// closing blank line.
const char* const ROSTER_GAME =
    "[Event \"Spring Open\"]\n[Site \"Tula RUS\"]\n[Date \"2019.04.02\"]\n[Round \"3\"]\n"
    "[White \"Orlov, Pavel\"]\n[Black \"Haas, M.\"]\n[Result \"1-0\"]\n[WhiteFIDE \"4123456\"]\n"
    "\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 {Morphy} 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n"
    "8. c3 O-O 1-0\n\n";

TEST(Pgn, ExportFormRoundTripsByteForByte) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The CRLF variant is built by putting '\r' before every '\n'.
  std::string crlf;
  for (char c : std::string(ROSTER_GAME)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // A brace comment may span a blank line and a line starting with '['. A ';' comment runs to the
  // end of the line, so its '{' opens nothing. A blank line before the result stays part of the
  // movetext.
  const Case cases[] = {
      {"one game", ROSTER_GAME},
      {"two games", std::string(ROSTER_GAME) + ROSTER_GAME},
      {"Windows line breaks", crlf},
      {"empty file", ""},
      {"escaped quote and backslash", "[Event \"The \\\"Big\\\" \\\\ Open\"]\n\n*\n\n"},
      {"Windows-1251 name and trailing blanks kept",
       "[White \"\xCF\xE5\xF2\xF0\xEE\xE2, \xC8.\"]\n\n1. d4 d5  \n2. c4 *\n\n"},
      {"comment over a blank line and a '[' line",
       "[Event \"x\"]\n\n1. e4 {a long\n\n[%clk 0:01:00] note} e5 *\n\n"},
      {"';' comment holding a brace", "[Event \"x\"]\n\n1. e4 ; {not a comment\n1-0\n\n"},
      {"blank line before the result stays in the moves",
       "[Event \"x\"]\n\n1. e4 e5\n\n2. Nf3 *\n\n[Event \"y\"]\n\n*\n\n"},
      {"game without movetext", "[Event \"x\"]\n\n\n[Event \"y\"]\n\n*\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(reformat(c.text), c.text) << c.what;
}

TEST(Pgn, OtherInputIsNormalised) {
  struct Case {
    const char* what;
    const char* in;
    const char* out;
  };
  // Input missing its final newlines gets the "\n\n" ending of the export form, and leading blank
  // lines are dropped.
  const Case cases[] = {
      {"blanks inside tag pairs", "  [ Event   \"x\" ]  \n\n*\n\n", "[Event \"x\"]\n\n*\n\n"},
      {"two tag pairs on a line", "[Event \"x\"] [Site \"y\"]\n\n*\n\n",
       "[Event \"x\"]\n[Site \"y\"]\n\n*\n\n"},
      {"movetext right after the tags", "[Event \"x\"]\n1. e4 *\n", "[Event \"x\"]\n\n1. e4 *\n\n"},
      {"several blank lines, none at the end",
       "\n\n[Event \"x\"]\n\n\n\n1. e4 *\n\n\n[Event \"y\"]\n\n*",
       "[Event \"x\"]\n\n1. e4 *\n\n[Event \"y\"]\n\n*\n\n"},
      {"stray '\\r' dropped in a '\\n' file", "[Event \"x\"]\n\n*\r\n\n", "[Event \"x\"]\n\n*\n\n"},
      {"unknown escape keeps its backslash", "[Event \"a\\b\"]\n\n*\n\n",
       "[Event \"a\\\\b\"]\n\n*\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(reformat(c.in), c.out) << c.what;
}

TEST(Pgn, ParsesTagsMovetextAndLines) {
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(
      parse_pgn(std::string("\n") + ROSTER_GAME + "[Event \"q \\\"x\\\"\"]\n\n*\n", file, error));
  ASSERT_EQ(file.games.size(), 2u);
  EXPECT_EQ(file.newline, "\n");
  const pgn_game& first = file.games[0];
  EXPECT_EQ(first.line, 2);
  ASSERT_EQ(first.tags.size(), 8u);
  EXPECT_EQ(first.tags[4].name, "White");
  EXPECT_EQ(first.tags[4].value, "Orlov, Pavel");
  EXPECT_EQ(first.tags[7].name, "WhiteFIDE");
  EXPECT_EQ(first.movetext.substr(0, 8), "1. e4 e5");
  // The last 16 characters span the inner newline: the movetext keeps its line break but not the
  // blank lines that follow.
  EXPECT_EQ(first.movetext.substr(first.movetext.size() - 16), "d6\n8. c3 O-O 1-0");
  EXPECT_EQ(file.games[1].line, 14);
  // Escaped quotes are undone in the stored value.
  EXPECT_EQ(file.games[1].tags[0].value, "q \"x\"");
  // The input ends with "*\n", yet the movetext holds no newline.
  EXPECT_EQ(file.games[1].movetext, "*");
}

TEST(Pgn, MalformedInputNamesTheLine) {
  struct Case {
    std::string in;
    int line;
    const char* message_part;
  };
  const Case cases[] = {
      {"[Event \"x\"]\n[Site \"y]\n\n*\n", 2, "not closed"},
      {"[Event \"x\"\n\n*\n", 1, "']' expected"},
      {"[Event x]\n", 1, "double quotes"},
      {"[ \"x\"]\n", 1, "tag name expected"},
      {"[Event \"x\"] 1. e4\n", 1, "unexpected text"},
      {"[Event \"x\"]\n[Site \"a\"]\n[Event \"y\"]\n", 3, "given twice"},
      {"[Event \"x\"]\n\n1. e4 {open\ncomment\n", 3, "never closed"},
      {std::string("[Event \"a\0b\"]\n", 14), 1, "NUL"},
  };
  for (const Case& c : cases) {
    pgn_file file;
    pgn_error error;
    EXPECT_FALSE(parse_pgn(c.in, file, error)) << c.in;
    EXPECT_EQ(error.line, c.line) << c.in;
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
  }
}

class PgnFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Same naming scheme as the command-line tests: process id plus test name, so runs do not
    // collide.
    dir_ = std::filesystem::temp_directory_path() /
           ("pgn_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
};

TEST_F(PgnFile, WritesAndReplacesWholeFile) {
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn(ROSTER_GAME, file, error));
  std::string target = path("games.pgn");
  // The old content must be replaced entirely, not overwritten in part.
  std::ofstream(target) << "old content that is longer than nothing";
  std::string message;
  ASSERT_TRUE(write_pgn_file(target, file, message)) << message;
  EXPECT_EQ(slurp(target), ROSTER_GAME);
  // Only games.pgn remains in the folder after the write.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind

  pgn_file back;
  ASSERT_TRUE(read_pgn_file(target, back, message)) << message;
  EXPECT_EQ(format_pgn(back), ROSTER_GAME);
}

TEST_F(PgnFile, ErrorsNameTheFile) {
  pgn_file file;
  std::string message;
  std::string missing = path("missing.pgn");
  EXPECT_FALSE(read_pgn_file(missing, file, message));
  // Messages start with the path followed by ": ".
  EXPECT_EQ(message.rfind(missing + ": ", 0), 0u) << message;

  std::string bad = path("bad.pgn");
  std::ofstream(bad) << "[Event \"x\"]\n[Site \"y\n";
  EXPECT_FALSE(read_pgn_file(bad, file, message));
  EXPECT_EQ(message.rfind(bad + ":2: ", 0), 0u) << message;

  EXPECT_FALSE(write_pgn_file(path("no/such/folder/out.pgn"), file, message));
  // A failed write creates none of the missing folders.
  EXPECT_FALSE(std::filesystem::exists(path("no")));
}

}  // namespace
