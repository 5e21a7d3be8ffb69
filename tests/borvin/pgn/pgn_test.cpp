// The PGN reader: what files in the wild hold, read as games; stretches that
// are not games skipped with their line, or refused when strict; long lines
// and tokens read in one pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pgn/pgn.h"

namespace {

// A game as "Name=value|Name=value" (empty for a game without tags).
std::string summary(const pgn_game& game) {
  std::string out;
  for (const pgn_tag& tag : game.tags) {
    if (!out.empty()) out += '|';
    out += tag.name + "=" + tag.value;
  }
  return out;
}

std::vector<std::string> summaries(const pgn_file& file) {
  std::vector<std::string> out;
  for (const pgn_game& game : file.games) out.push_back(summary(game));
  return out;
}

using names = std::vector<std::string>;

TEST(PgnReader, ReadsWhatRealFilesHold) {
  struct Case {
    const char* what;
    std::string text;
    names games;
  };
  const Case cases[] = {
      {"usual export form",
       "[Event \"a\"]\n[Site \"s\"]\n\n1. e4 e5 2. Nf3 1-0\n\n[Event \"b\"]\n\n1. d4 *\n\n",
       {"Event=a|Site=s", "Event=b"}},
      {"byte-order mark",
       "\xEF\xBB\xBF[Event \"a\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n*\n",
       {"Event=a", "Event=b"}},
      {"blank line inside the tag section",
       "[Event \"a\"]\n\n[Site \"s\"]\n[White \"w\"]\n\n1. e4 *\n\n[Event \"b\"]\n\n*\n",
       {"Event=a|Site=s|White=w", "Event=b"}},
      {"a tag again after a blank line starts the next game",
       "[Event \"a\"]\n\n\n[Event \"b\"]\n\n*\n",
       {"Event=a", "Event=b"}},
      {"escape lines and ';' comments",
       "%header\n[Event \"a\"]\n; note\n[Site \"s\"]\n\n1. e4 ; 1-0 {\n% [Event \"x\"]\n1... e5 "
       "*\n",
       {"Event=a|Site=s"}},
      {"unescaped inner quotes",
       "[Event \"The \"Big\" Open\"]\n[Site \"a\\\\b\"]\n\n*\n",
       {"Event=The \"Big\" Open|Site=a\\b"}},
      {"tag given twice", "[White \"a\"]\n[White \"b\"]\n\n*\n", {"White=a|White=b"}},
      {"games without tags", "1. e4 e5 1-0\n\n1. d4 d5 0-1\n", {"", ""}},
      {"CR LF",
       "[Event \"a\"]\r\n\r\n1. e4 *\r\n\r\n[Event \"b\"]\r\n\r\n*\r\n",
       {"Event=a", "Event=b"}},
      {"lone CR", "[Event \"a\"]\r\r1. e4 *\r\r[Event \"b\"]\r\r*\r", {"Event=a", "Event=b"}},
      {"comment over a blank line and a '[' line",
       "[Event \"a\"]\n\n1. e4 {a long\n\n[%clk 0:01:00] note} e5 *\n\n[Event \"b\"]\n\n*\n",
       {"Event=a", "Event=b"}},
      {"blank line before the result stays in the moves",
       "[Event \"a\"]\n\n1. e4 e5\n\n2. Nf3 *\n\n[Event \"b\"]\n\n*\n",
       {"Event=a", "Event=b"}},
      {"several pairs on a line", "[Event \"a\"] [Site \"s\"]\n\n*\n", {"Event=a|Site=s"}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    pgn_file file;
    pgn_error error;
    ASSERT_TRUE(parse_pgn(c.text, file, error)) << c.what << ": " << error.message;
    EXPECT_EQ(summaries(file), c.games) << c.what;
    EXPECT_TRUE(file.skipped.empty()) << c.what << ": " << file.skipped[0].reason;
  }
}

TEST(PgnReader, GamesKnowWhereTheyAndTheirTagsStand) {
  const std::string text =
      "\xEF\xBB\xBF[Event \"a\"]\r\n\r\n[Site \"s\"]\r\n\r\n1. e4 *\r\n\r\n1. d4 *\r\n";
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn(text, file, error));
  ASSERT_EQ(file.games.size(), 2u);
  EXPECT_TRUE(file.info.bom);
  EXPECT_EQ(file.info.newline, "\r\n");
  EXPECT_EQ(file.games[0].offset, 3u);
  EXPECT_EQ(text.substr(3, file.games[0].tags_end - 3), "[Event \"a\"]\r\n\r\n[Site \"s\"]\r\n");
  EXPECT_EQ(file.games[0].line, 1);
  EXPECT_EQ(file.games[1].line, 7);
  EXPECT_EQ(file.games[1].offset, file.games[1].tags_end);  // no tags
  EXPECT_EQ(text.substr(file.games[1].offset), "1. d4 *\r\n");
}

TEST(PgnReader, TellsWhetherTagValuesAreUtf8) {
  struct Case {
    std::string text;
    bool non_ascii, utf8;
  };
  const Case cases[] = {
      {"[White \"Orlov\"]\n\n*\n", false, true},
      {"[White \"\xD0\x9E\xD1\x80\xD0\xBB\xD0\xBE\xD0\xB2\"]\n\n*\n", true, true},  // UTF-8
      {"[White \"\xCE\xF0\xEB\xEE\xE2\"]\n\n*\n", true, false},                     // Windows-1251
      {"[White \"a\"]\n\n1. e4 {\xCE\xF0\xEB\xEE\xE2} *\n", false, true},  // moves do not count
  };
  for (const Case& c : cases) {
    pgn_file file;
    pgn_error error;
    ASSERT_TRUE(parse_pgn(c.text, file, error));
    EXPECT_EQ(file.info.non_ascii, c.non_ascii) << c.text;
    EXPECT_EQ(file.info.utf8, c.utf8) << c.text;
  }
}

// Fault cases: the games around the broken one are read, the broken one is
// skipped with its line; strict reading refuses the text at that line.
TEST(PgnReader, BrokenGamesAreSkippedOrRefusedWhenStrict) {
  struct Case {
    std::string text;
    names games;   // read without strict
    int64_t line;  // of the fault
    const char* reason_part;
  };
  const std::string a = "[Event \"a\"]\n\n1. e4 *\n\n";  // lines 1-4
  const std::string z = "\n[Event \"z\"]\n\n*\n";
  const Case cases[] = {
      {a + "[Event \"b\"]\n[Site \"Bergen]\n\n1. e4 *\n" + z,
       {"Event=a", "Event=z"},
       6,
       "not closed"},
      {a + "[Event \"b\"\n\n*\n" + z, {"Event=a", "Event=z"}, 5, "']' expected"},
      {a + "[Event b]\n" + z, {"Event=a", "Event=z"}, 5, "double quotes"},
      {a + "[ \"b\"]\n" + z, {"Event=a", "Event=z"}, 5, "tag name expected"},
      {a + "[Event \"b\"] 1. e4\n" + z, {"Event=a", "Event=z"}, 5, "unexpected text"},
      {a + std::string("[Event \"b\0c\"]\n", 14) + z, {"Event=a", "Event=z"}, 5, "NUL"},
      // A comment never closed: reading goes on at the first tag line after a blank line in it.
      {a + "[Event \"b\"]\n\n1. e4 {open\n" + z, {"Event=a", "Event=z"}, 7, "never closed"},
      {a + "[Event \"b\"]\n\n1. e4 {open\nno end\n", {"Event=a"}, 7, "never closed"},
  };
  for (const Case& c : cases) {
    pgn_file file;
    pgn_error error;
    ASSERT_TRUE(parse_pgn(c.text, file, error)) << c.text;
    EXPECT_EQ(summaries(file), c.games) << c.text;
    ASSERT_EQ(file.skipped.size(), 1u) << c.text;
    EXPECT_EQ(file.skipped[0].line, c.line) << c.text;
    EXPECT_EQ(file.skipped[0].offset, a.size()) << c.text;
    EXPECT_NE(file.skipped[0].reason.find(c.reason_part), std::string::npos)
        << file.skipped[0].reason;

    EXPECT_FALSE(parse_pgn(c.text, file, error, true)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.reason_part), std::string::npos) << error.message;
  }
}

TEST(PgnReader, StrictAlsoRefusesDoubledTagsAndUnescapedQuotes) {
  struct Case {
    const char* text;
    int64_t line;
    const char* message_part;
  };
  const Case cases[] = {
      {"[Event \"x\"]\n[Site \"a\"]\n[Event \"y\"]\n", 3, "given twice"},
      {"[Event \"x\"]\n[Site \"a \"b\" c\"]\n", 2, "not escaped"},
  };
  for (const Case& c : cases) {
    pgn_file file;
    pgn_error error;
    EXPECT_FALSE(parse_pgn(c.text, file, error, true)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
  }
}

// Lines of blanks and tokens longer than the reader's buffer (1 MiB), and a
// tag line that long, which cannot be a game.
TEST(PgnReader, LongLinesAndTokensAreReadInOnePass) {
  const std::string token(4u << 20, 'x');
  const std::string text = std::string(3u << 20, ' ') + "\n[Event \"a\"]\n\n1. e4 " + token +
                           " e5 *\n\n" + "[Event \"b\"]\n\n" + token + "\r\n1-0\n\n[Site \"" +
                           token + "\"]\n\n*\n\n[Event \"c\"]\n\n*\n";
  pgn_file file;
  pgn_error error;
  ASSERT_TRUE(parse_pgn(text, file, error));
  EXPECT_EQ(summaries(file), (names{"Event=a", "Event=b", "Event=c"}));
  ASSERT_EQ(file.skipped.size(), 1u);
  EXPECT_EQ(file.skipped[0].line, 11);
  EXPECT_NE(file.skipped[0].reason.find("longer than"), std::string::npos);
}

// Line breaks, comments and ';' found ahead of the line: games with all
// three line breaks, and with CR alone, comments over several lines (a tag
// line and a blank line inside) and ';' comments, some megabytes of them,
// so that buffer refills fall at every kind of place.
TEST(PgnReader, CommentsAndLineBreaksAcrossBufferRefills) {
  const char* const breaks[] = {"\n", "\r\n", "\r"};
  for (bool cr_only : {false, true}) {
    std::string text;
    names expected;
    for (int i = 0; text.size() < (6u << 20); ++i) {
      const std::string n = cr_only ? "\r" : breaks[i % 3];
      const std::string pad(static_cast<size_t>(i % 37), 'p');
      text += "[Event \"G" + std::to_string(i) + "\"]" + n + "[Round \"" + pad + "\"]" + n + n +
              "1. e4 {" + pad + n + "[Site \"inside\"]" + n + n + "} e5 ; {" + pad + n +
              "2. Nf3 1-0" + n + n;
      expected.push_back("Event=G" + std::to_string(i) + "|Round=" + pad);
    }
    pgn_file file;
    pgn_error error;
    ASSERT_TRUE(parse_pgn(text, file, error)) << error.message;
    EXPECT_TRUE(file.skipped.empty());
    EXPECT_TRUE(summaries(file) == expected) << cr_only << ": " << file.games.size() << " games";
  }
}

TEST(PgnReader, FormatsTagPairsWithEscapes) {
  EXPECT_EQ(format_tag_pair("Event", "The \"Big\" \\ Open"),
            "[Event \"The \\\"Big\\\" \\\\ Open\"]");
  EXPECT_EQ(format_tag_pair("Site", ""), "[Site \"\"]");
}

}  // namespace
