// Review and answers files: escaping, reading (and refusing bad files with
// their line), appending a person's answers, writing the review; and the
// host's list of the batch's names.
#include "cli/answerfile.h"

#include <gtest/gtest.h>

#include "cli/batchnames.h"
#include "pgn/gamefile.h"
#include "support/scratch_dir.h"

namespace {

// Reads the file back as raw bytes, so line ends, byte-order marks and missing final line ends are
// compared exactly.
std::string slurp(const std::string& path) {
  std::vector<uint8_t> bytes = read_host_file(path);
  return std::string(bytes.begin(), bytes.end());
}

// Writes `text` byte for byte, embedded NULs included, and returns the file's path.
std::string put(const scratch_dir& dir, const std::string& name, const std::string& text) {
  std::string path = dir.path(name);
  write_host_file(path, std::vector<uint8_t>(text.begin(), text.end()));
  return path;
}

// Tab, LF and CR become backslash escapes and a backslash is doubled; "\\t" (a backslash and a t)
// must become "\\\\t", or reading it back would give a tab.
TEST(AnswerFile, FieldsEscapeTabsLineEndsAndBackslashesAndReadBack) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"Smith, John", "Smith, John"},   {"a\tb", "a\\tb"}, {"two\nlines\r", "two\\nlines\\r"},
      {"back\\slash", "back\\\\slash"}, {"\\t", "\\\\t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escape_field(c.text), c.field);
    std::string back;
    ASSERT_TRUE(unescape_field(c.field, back)) << c.field;
    EXPECT_EQ(back, c.text);
  }
  std::string out;
  // A backslash followed by a letter with no escape, or a backslash at the end, makes unescaping
  // fail.
  EXPECT_FALSE(unescape_field("C:\\games", out));
  EXPECT_FALSE(unescape_field("end\\", out));
}

// A review file with its answer column filled in, as a spreadsheet saves it
// (byte-order mark, CR LF), is an answers file.
TEST(AnswerFile, AReviewFileWithAnswersIsRead) {
  scratch_dir dir;
  // Answer " 4100 " is read with its spaces trimmed, SKIP as skip in capitals, an empty answer
  // gives no entry, and the blank line is passed over but still counted.
  std::string path =
      put(dir, "review.tsv",
          "\xEF\xBB\xBFname\tsides\tresult\tanswer\tid1\tcandidate1\r\n"
          "Smith, J.\t0W\twindow\t 4100 \t4100\tSmith, John\r\n"
          "Tab\\there\t1B\twindow\tSKIP\r\n"
          "Nobody\t2W\tnone\t\r\n"
          "\r\n"
          "\xC5\x81ukasz\t3W\twindow\tstop\r\n"  // Łukasz: no such letter in Windows-1251
          "Smith, J.\t0W\twindow\t4200\r\n");
  answer_book book;
  std::string message;
  ASSERT_TRUE(read_answers_file(path, book, message)) << message;
  // Smith, Tab\there and Łukasz; Nobody's answer is empty.
  EXPECT_EQ(book.by_name.size(), 3u);  // "Nobody" has no answer
  file_answer* smith = find_answer(book, "Smith, J.");
  ASSERT_NE(smith, nullptr);
  EXPECT_EQ(smith->kind, answer_kind::fide_id);
  EXPECT_EQ(smith->fide_id, 4200);  // answered twice: the last row wins
  EXPECT_EQ(smith->line, 7);
  ASSERT_NE(find_answer(book, "Tab\there"), nullptr);
  EXPECT_EQ(find_answer(book, "Tab\there")->kind, answer_kind::skip);
  file_answer* lukasz = find_answer(book, "Lukasz");  // matched as the plug-in sees it, folded
  ASSERT_NE(lukasz, nullptr);
  EXPECT_EQ(lukasz->kind, answer_kind::stop);
  EXPECT_EQ(lukasz->name, "\xC5\x81ukasz");
  EXPECT_EQ(find_answer(book, "Nobody"), nullptr);

  lukasz->used = true;
  std::vector<const file_answer*> unused = unused_answers(book);
  ASSERT_EQ(unused.size(), 2u);
  EXPECT_EQ(unused[0]->name, "Tab\there");
  EXPECT_EQ(unused[1]->name, "Smith, J.");

  // Only the two columns that matter, in any order.
  path = put(dir, "two.tsv", "answer\tname\n12\tJones\n");
  ASSERT_TRUE(read_answers_file(path, book, message)) << message;
  ASSERT_NE(find_answer(book, "Jones"), nullptr);
  EXPECT_EQ(find_answer(book, "Jones")->fide_id, 12);
}

TEST(AnswerFile, BadAnswersFilesAreRefusedWithFileAndLine) {
  scratch_dir dir;
  const std::string header = "name\tsides\tresult\tanswer\n";
  const struct {
    std::string text;
    const char* error;  // after the file's path
  } cases[] = {
      {std::string("\xFF\xFEn\0a\0m\0e\0", 10), ": the file is UTF-16 text; save it as UTF-8"},
      {std::string("n\0a\0m\0e\0\t\0a\0n\0s\0", 16), ": the file is UTF-16 text"},
      {header + "a\t0W\twindow\t1\n" + std::string("\x01\x00\x02", 3) + "\n",
       ":3: a NUL byte: this is not a text file"},
      {header + "Caf\xE9\t0W\twindow\t1\n", ":2: not UTF-8 text"},
      {"name\tsides\n", ":1: the header row has no \"answer\" column"},
      {"player\tanswer\n", ":1: the header row has no \"name\" column"},
      {header + "Smith\t0W\n", ":2: the row has no \"answer\" field"},
      {"sides\tanswer\tname\n0W\t5\n", ":2: the row has no \"name\" field"},
      {header + "Smith\t0W\twindow\t12ab\n",
       ":2: the answer \"12ab\" is not a FIDE identifier (a number above 0), skip or stop"},
      {header + "Smith\t0W\twindow\t99999999999\n", ":2: the answer \"99999999999\""},
      {header + "Smith\t0W\twindow\t0\n", ":2: the answer \"0\""},
      {header + "C:\\games\t0W\twindow\t5\n", ":2: a backslash that is not"},
  };
  int n = 0;
  for (const auto& c : cases) {
    std::string path = put(dir, "bad" + std::to_string(n++) + ".tsv", c.text);
    answer_book book;
    std::string message;
    EXPECT_FALSE(read_answers_file(path, book, message)) << c.error;
    // The message must begin with the path followed by the error, so it may go on after the text
    // listed in the case.
    EXPECT_EQ(message.rfind(path + c.error, 0), 0u) << message;
  }
  answer_book book;
  std::string message;
  // A file that cannot be opened fails, and the message names the file.
  EXPECT_FALSE(read_answers_file(dir.path("missing.tsv"), book, message));
  EXPECT_NE(message.find("missing.tsv: cannot open"), std::string::npos) << message;
  // An empty file answers nothing.
  EXPECT_TRUE(read_answers_file(put(dir, "empty.tsv", ""), book, message)) << message;
  EXPECT_TRUE(book.by_name.empty());
}

// Answers are appended under the file's own header, in its columns and with
// its line end; a missing file is created with a header.
TEST(AnswerFile, AnswersAreAppendedWhereTheHeaderPutsThem) {
  scratch_dir dir;
  std::string message;
  answer_log log;
  std::string fresh = dir.path("new.tsv");
  ASSERT_TRUE(open_answer_log(fresh, log, message)) << message;
  ASSERT_TRUE(append_answer(log, "Tab\there", "skip", message)) << message;
  close_answer_log(log);
  // A new file gets the header "name\tanswer" and LF line ends, and the tab in the name is
  // escaped.
  EXPECT_EQ(slurp(fresh), "name\tanswer\nTab\\there\tskip\n");

  // The file uses CR LF and lacks a final line end; appending first ends that last line, then
  // writes each answer in the "name" and "answer" columns with empty fields between them and
  // nothing after.
  std::string review = put(dir, "review.tsv",
                           "name\tsides\tresult\tanswer\tid1\tcandidate1\r\n"
                           "Smith, J.\t0W\twindow\t\t4100\tSmith, John");  // no final line end
  ASSERT_TRUE(open_answer_log(review, log, message)) << message;
  ASSERT_TRUE(append_answer(log, "Smith, J.", "4100", message)) << message;
  ASSERT_TRUE(append_answer(log, "Jones", "skip", message)) << message;
  close_answer_log(log);
  EXPECT_EQ(slurp(review),
            "name\tsides\tresult\tanswer\tid1\tcandidate1\r\n"
            "Smith, J.\t0W\twindow\t\t4100\tSmith, John\r\n"
            "Smith, J.\t\t\t4100\r\n"
            "Jones\t\t\tskip\r\n");
  answer_book book;
  ASSERT_TRUE(read_answers_file(review, book, message)) << message;
  EXPECT_EQ(find_answer(book, "Smith, J.")->fide_id, 4100);
  EXPECT_EQ(find_answer(book, "Jones")->kind, answer_kind::skip);

  EXPECT_FALSE(open_answer_log(put(dir, "odd.tsv", "who\twhat\n"), log, message));
  EXPECT_NE(message.find("odd.tsv:1: the header row has no \"name\" column"), std::string::npos);
}

// Each candidate becomes an id/candidate column pair, and the header has as many pairs as the
// widest row (Brown, 3); shorter rows end after their last field, and an id of 0 is written as an
// empty field.
TEST(AnswerFile, TheReviewRunsToItsWidestRowAndReadsBackAsAnswers) {
  scratch_dir dir;
  std::vector<review_row> rows = {
      {"Smith, J.", "0W 4B", "window", "", {{4100, "Smith, John (ENG)"}, {4200, "Smith, Jane"}}},
      {"Tab\there", "1B", "none", "", {}},
      {"Brown", "2W", "first", "77", {{77, "Brown, Al"}, {0, "no link"}, {78, "Brown, Bo"}}},
  };
  std::string path = dir.path("review.tsv"), message;
  ASSERT_TRUE(write_review_file(path, rows, message)) << message;
  EXPECT_EQ(slurp(path),
            "name\tsides\tresult\tanswer\tid1\tcandidate1\tid2\tcandidate2\tid3\tcandidate3\n"
            "Smith, J.\t0W 4B\twindow\t\t4100\tSmith, John (ENG)\t4200\tSmith, Jane\n"
            "Tab\\there\t1B\tnone\t\n"
            "Brown\t2W\tfirst\t77\t77\tBrown, Al\t\tno link\t78\tBrown, Bo\n");
  answer_book book;
  ASSERT_TRUE(read_answers_file(path, book, message)) << message;
  // Only Brown's row has an answer; the other rows leave the answer column empty.
  ASSERT_EQ(book.by_name.size(), 1u);
  EXPECT_EQ(find_answer(book, "Brown")->fide_id, 77);
  // A path that takes a different route to the same file counts as the same file.
  EXPECT_TRUE(same_file(path, dir.path("./review.tsv")));
  EXPECT_FALSE(same_file(path, dir.path("other.tsv")));
}

// ---- the batch's names -------------------------------------------------------------

TEST(BatchNames, CollectedInTheBatchsOrderWithTheirPlacesWithoutAnIdentifier) {
  scratch_dir dir;
  // Windows-1251 bytes: "\xC8\xE2\xE0\xED\xEE\xE2" is Иванов.
  std::string path = put(dir, "games.pgn",
                         "[White \"Ivanov, A\"]\n[Black \"Ivanov\"]\n[WhiteFIDE \"123\"]\n\n*\n\n"
                         "[White \"Anonymous 12\"]\n[Black \"ivanov, a\"]\n\n*\n\n"
                         "[White \"Ivanov\"]\n[Black \"\xC8\xE2\xE0\xED\xEE\xE2\"]\n"
                         "[WhiteFIDE \"0\"]\n[BlackFIDE \"x1\"]\n\n*\n\n"
                         "[White \"anonymous\"]\n[Black \"Ivanov, A\"]\n[BlackFIDE \"7\"]\n\n*\n");
  gametable table;
  gamefile file;
  std::string message;
  ASSERT_TRUE(read_games_file(path, {}, table, file, message)) << message;
  batch_names names;
  collect_batch_names(table, names);
  std::vector<std::string> order;
  for (const batch_name& n : names.names) order.emplace_back(n.name);
  // The expected order is that of the names' bytes: capitals before small letters, and the
  // Cyrillic bytes last.
  EXPECT_EQ(order, (std::vector<std::string>{"Ivanov", "Ivanov, A", "anonymous", "ivanov, a",
                                             "\xC8\xE2\xE0\xED\xEE\xE2"}));
  const struct {
    size_t name;
    int32_t first_row;
    const char* open;
  } expected[] = {{0, 0, "0B 2W"}, {1, 0, ""}, {2, 3, "3W"}, {3, 1, "1B"}, {4, 2, "2B"}};
  for (const auto& e : expected) {
    const batch_name& n = names.names[e.name];
    EXPECT_EQ(n.first.row, e.first_row) << n.name;
    EXPECT_EQ(open_sides_text(names, n), e.open) << n.name;
    // In a Windows-1251 file, the name as the file holds it is the plug-in's name converted to
    // UTF-8.
    EXPECT_EQ(name_as_in_file(table, path, n), cp1251_to_utf8(n.name));
  }
  // The match ignores case and allows a suffix such as " 3", but a shortened word does not match.
  EXPECT_TRUE(is_anonymous_name("anonymous"));
  EXPECT_TRUE(is_anonymous_name("ANONYMOUS 3"));
  EXPECT_FALSE(is_anonymous_name("Anonym"));
  clear_games(table);
}

// In a UTF-8 file two spellings can reach the plug-in as one name (Łukasz
// folded to Lukasz); the first one met is the name as the file holds it.
TEST(BatchNames, AUtf8NameIsTakenFromTheFileAtItsFirstPlace) {
  scratch_dir dir;
  // A UTF-8 file: Łukasz reaches the plug-in as Lukasz and Café as Cafe, so Cafe sorts first.
  std::string path = put(dir, "games.pgn",
                         "[White \"\xC5\x81ukasz\"]\n[Black \"Caf\xC3\xA9\"]\n\n*\n\n"
                         "[White \"Lukasz\"]\n[Black \"\xC5\x81ukasz\"]\n\n*\n");
  gametable table;
  gamefile file;
  std::string message;
  ASSERT_TRUE(read_games_file(path, {}, table, file, message)) << message;
  batch_names names;
  collect_batch_names(table, names);
  ASSERT_EQ(names.names.size(), 2u);
  EXPECT_EQ(names.names[1].name, "Lukasz");
  EXPECT_EQ(name_as_in_file(table, path, names.names[1]), "\xC5\x81ukasz");
  // Łukasz in game 0 and both Lukasz and Łukasz in game 1 fall under the one folded name.
  EXPECT_EQ(open_sides_text(names, names.names[1]), "0W 1W 1B");
  EXPECT_EQ(names.names[0].name, "Cafe");
  EXPECT_EQ(name_as_in_file(table, path, names.names[0]), "Caf\xC3\xA9");
  clear_games(table);
}

}  // namespace
