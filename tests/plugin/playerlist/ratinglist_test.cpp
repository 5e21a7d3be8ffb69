// The rating list import: the column rules of one line, reading a whole
// file, the sort, and the import as the settings window's button runs it.
#include "playerlist/ratinglist.h"
#include "public/ratingcolumns.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/hostapi.h"
#include "support/fake_host.h"
#include "support/file_limits.h"
#include "support/list_state.h"
#include "support/scratch_dir.h"

namespace {

// A list line: `text` placed at 1-based columns, blanks elsewhere, 162
// characters as in FIDE's file.
struct column_text {
  size_t column;
  std::string text;
};
// Builds a line from 1-based columns: each field's text overwrites the blanks from index column -
// 1, so a field at column 16 fills indices 15 onward, and 162 is the default length.
std::string list_line(std::initializer_list<column_text> fields, size_t width = 162) {
  std::string line(width, ' ');
  for (const column_text& f : fields) {
    // A field that reaches past the current width first grows the line with blanks, so replace
    // never runs off the end; a 70-character text at column 100 needs 99 + 70 = 169 characters and
    // the line becomes 169 long.
    if (line.size() < f.column - 1 + f.text.size()) line.resize(f.column - 1 + f.text.size(), ' ');
    line.replace(f.column - 1, f.text.size(), f.text);
  }
  return line;
}

// A player line with the columns the import reads.
std::string player_line(const std::string& id, const std::string& name, const std::string& fed,
                        const std::string& sex, const std::string& title, const std::string& elo,
                        const std::string& birth) {
  // The columns follow the list's layout: identifier at 1, name at 16, federation at 77, sex at
  // 81, title at 85, standard rating at 114 and birth year at 153.
  return list_line({{1, id},
                    {16, name},
                    {77, fed},
                    {81, sex},
                    {85, title},
                    {90, "WGM"},  // women's title column: never read
                    {114, elo},
                    {120, "12"},
                    {127, "2100"},  // rapid and blitz: never read
                    {140, "2200"},
                    {153, birth},
                    {159, "wi"}});
}

// A full header line; is_rating_list_header accepts it, and the file tests put it first so that
// dropping the first line costs no player.
const std::string HEADER =
    "ID Number      Name                                                         Fed Sex Tit  "
    "WTit OTit           FOA SRtng SGm SK RRtng RGm Rk BRtng BGm BK B-day Flag";

// The values one parsed line should yield, in fideitem's numeric codes.
struct parsed {
  int32_t fide_id;
  uint8_t federation, sex, title;
  uint16_t elo, birth_year;
};

// GM, IM, FM, WGM, WIM and WFM map to titles 0 through 5, and anything else to 6, including CM,
// lower case or a shifted column; M maps to sex 0, F to 1 and anything else to 2; an unknown or
// lower-case federation gives 0.
TEST(ParseRatingLine, ColumnsBecomeFields) {
  struct column_case {
    const char* what;
    std::string line;
    parsed expected;
  };
  const column_case cases[] = {
      {"a grandmaster",
       player_line("1503014", "Carlsen, Magnus", "NOR", "M", "GM", "2830", "1990"),
       {1503014, 135, 0, 0, 2830, 1990}},
      {"IM", player_line("1", "A", "RUS", "M", "IM", "2450", "1975"), {1, 152, 0, 1, 2450, 1975}},
      {"FM", player_line("2", "A", "GER", "M", "FM", "2300", "2001"), {2, 68, 0, 2, 2300, 2001}},
      {"WGM", player_line("3", "A", "CHN", "F", "WGM", "2400", "1994"), {3, 38, 1, 3, 2400, 1994}},
      {"WIM", player_line("4", "A", "IND", "F", "WIM", "2250", "2003"), {4, 82, 1, 4, 2250, 2003}},
      {"WFM", player_line("5", "A", "ENG", "F", "WFM", "2100", "1988"), {5, 56, 1, 5, 2100, 1988}},
      {"CM reads as no title",
       player_line("6", "A", "USA", "M", "CM", "2200", ""),
       {6, 192, 0, 6, 2200, 0}},
      {"WCM reads as no title",
       player_line("7", "A", "USA", "F", "WCM", "2000", ""),
       {7, 192, 1, 6, 2000, 0}},
      {"lower-case title",
       player_line("8", "A", "USA", "M", "gm", "2000", ""),
       {8, 192, 0, 6, 2000, 0}},
      {"title one column late",
       player_line("9", "A", "USA", "M", " GM", "2000", ""),
       {9, 192, 0, 6, 2000, 0}},
      {"blank sex",
       player_line("10", "A", "IVB", " ", "", "1800", "1960"),
       {10, 28, 2, 6, 1800, 1960}},
      {"lower-case sex",
       player_line("11", "A", "IVB", "f", "", "1800", "1960"),
       {11, 28, 2, 6, 1800, 1960}},
      {"federation the table lacks",
       player_line("12", "A", "XYZ", "M", "", "1800", ""),
       {12, 0, 0, 6, 1800, 0}},
      {"lower-case federation",
       player_line("13", "A", "nor", "M", "", "1800", ""),
       {13, 0, 0, 6, 1800, 0}},
      {"three-digit rating",
       player_line("14", "A", "FRA", "M", "", "999", "2010"),
       {14, 64, 0, 6, 999, 2010}},
      {"no rating", player_line("15", "A", "FRA", "M", "", "", "2010"), {15, 64, 0, 6, 0, 2010}},
      {"rating with a letter",
       player_line("16", "A", "FRA", "M", "", "21x5", ""),
       {16, 64, 0, 6, 21, 0}},
      {"rating after a blank",
       player_line("17", "A", "FRA", "M", "", " 215", ""),
       {17, 64, 0, 6, 0, 0}},
      {"no identifier", player_line("", "A", "FRA", "M", "", "1500", ""), {0, 64, 0, 6, 1500, 0}},
      {"identifier after a blank",
       player_line(" 42", "A", "FRA", "M", "", "1500", ""),
       {0, 64, 0, 6, 1500, 0}},
      {"identifier too large for 32 bits",
       player_line("99999999999", "A", "FRA", "M", "", "", ""),
       {0, 64, 0, 6, 0, 0}},
      {"largest identifier",
       player_line("2147483647", "A", "FRA", "M", "", "", ""),
       {2147483647, 64, 0, 6, 0, 0}},
  };
  // Numbers are read from their column's first character for as long as digits last: "21x5" gives
  // 21, while " 215" and a blank give 0. An identifier beyond 32 bits gives 0, and 2147483647, the
  // largest int32_t, is kept.
  for (const column_case& c : cases) {
    SCOPED_TRACE(c.what);
    fideitem item;
    // ASSERT ends the whole test at the first refused line and prints that line, because every
    // case here has a valid name.
    ASSERT_TRUE(parse_rating_line(c.line, item)) << c.line;
    EXPECT_EQ(item.fide_id, c.expected.fide_id);
    EXPECT_EQ(item.federation, c.expected.federation);
    EXPECT_EQ(item.sex, c.expected.sex);
    EXPECT_EQ(item.title, c.expected.title);
    EXPECT_EQ(item.elo, c.expected.elo);
    EXPECT_EQ(item.birth_year, c.expected.birth_year);
  }
}

// A line counts as a player only when column 16 holds an ASCII capital letter; after it any byte
// is kept, such as Windows-1251 letters, and trailing blanks are trimmed.
TEST(ParseRatingLine, NameFieldDecidesWhetherALineIsAPlayer) {
  struct name_case {
    const char* what;
    std::string line;
    bool taken;
    std::string name;
  };
  // "Van der Berg-" is 13 characters, and with 48 more it is 61, filling columns 16 through 76
  // right up to the federation.
  const std::string long_name = "Van der Berg-" + std::string(48, 'x');  // all 61 columns
  const name_case cases[] = {
      {"trailing blanks removed", player_line("1", "Carlsen, Magnus", "NOR", "M", "", "", ""), true,
       "Carlsen, Magnus"},
      {"particle", player_line("1", "Van der Berg, Jan", "NED", "M", "", "", ""), true,
       "Van der Berg, Jan"},
      {"one word", player_line("1", "Ahmed", "EGY", "M", "", "", ""), true, "Ahmed"},
      {"Windows-1251 after the first letter",
       player_line("1", "Ivanov, \xC8\xE2\xE0\xED", "RUS", "M", "", "", ""), true,
       "Ivanov, \xC8\xE2\xE0\xED"},
      {"whole width", player_line("1", long_name, "NED", "M", "", "", ""), true, long_name},
      {"blank name", player_line("1", "", "NED", "M", "GM", "2700", ""), false, ""},
      {"leading blank", player_line("1", " Carlsen, Magnus", "NOR", "M", "", "", ""), false, ""},
      {"lower-case particle", player_line("1", "de la Cruz, Ana", "ESP", "F", "", "", ""), false,
       ""},
      {"digit", player_line("1", "1Carlsen", "NOR", "M", "", "", ""), false, ""},
      {"Cyrillic first letter",
       player_line("1", "\xC8\xE2\xE0\xED\xEE\xE2", "RUS", "M", "", "", ""), false, ""},
      {"name one column early", list_line({{1, "1"}, {15, "Carlsen, Magnus"}}), false, ""},
      {"empty line", "", false, ""},
      {"only an identifier", "1503014", false, ""},
      {"fifteen characters", "1503014        ", false, ""},
  };
  // "name one column early" leaves a lower-case 'a' at column 16 and is refused; a line of 15
  // characters or fewer has no column 16 at all.
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.what);
    fideitem item;
    // The sentinel shows that a refused line leaves the item's name as it was.
    item.name = "untouched";
    EXPECT_EQ(parse_rating_line(c.line, item), c.taken);
    EXPECT_EQ(item.name, c.taken ? c.name : "untouched");
  }
}

// A line cut short still yields a player: numbers keep the digits that remain, a cut federation
// reads as unknown, and an absent column reads as empty.
TEST(ParseRatingLine, FieldsBeyondTheEndOfAShortLineAreEmpty) {
  struct short_case {
    const char* what;
    std::string line;
    std::string name;
    parsed expected;
  };
  const std::string full =
      player_line("1503014", "Carlsen, Magnus", "NOR", "M", "GM", "2830", "1990");
  // A cut at 78 keeps only "NO" of NOR, so the federation is 0, and the missing sex gives 2. At 81
  // the sex M is the last character. At 86 both letters of GM remain, yet the title reads as none.
  // At 116 the rating keeps "283", and at 154 the birth year keeps "19".
  const short_case cases[] = {
      {"ends in the name", "1503014        Carlsen, Mag", "Carlsen, Mag", {1503014, 0, 2, 6, 0, 0}},
      {"ends in the federation", full.substr(0, 78), "Carlsen, Magnus", {1503014, 0, 2, 6, 0, 0}},
      {"ends after the sex", full.substr(0, 81), "Carlsen, Magnus", {1503014, 135, 0, 6, 0, 0}},
      {"ends inside the title", full.substr(0, 86), "Carlsen, Magnus", {1503014, 135, 0, 6, 0, 0}},
      {"ends inside the rating",
       full.substr(0, 116),
       "Carlsen, Magnus",
       {1503014, 135, 0, 0, 283, 0}},
      {"ends inside the birth year",
       full.substr(0, 154),
       "Carlsen, Magnus",
       {1503014, 135, 0, 0, 2830, 19}},
  };
  for (const short_case& c : cases) {
    SCOPED_TRACE(c.what);
    fideitem item;
    ASSERT_TRUE(parse_rating_line(c.line, item));
    EXPECT_EQ(item.name, c.name);
    EXPECT_EQ(item.fide_id, c.expected.fide_id);
    EXPECT_EQ(item.federation, c.expected.federation);
    EXPECT_EQ(item.sex, c.expected.sex);
    EXPECT_EQ(item.title, c.expected.title);
    EXPECT_EQ(item.elo, c.expected.elo);
    EXPECT_EQ(item.birth_year, c.expected.birth_year);
  }
}

// ---- whole files --------------------------------------------------------------

std::string join(const std::vector<std::string>& lines, const std::string& eol, bool last_eol) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || last_eol) text += eol;
  }
  return text;
}

// Writes the text's bytes as they are, so CR, NUL and UTF-16 content reach the file exactly as
// given.
void write_text(const std::string& host_path, const std::string& text) {
  write_host_file(host_path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The names in the global fideitems, in order, so that a whole list can be compared at once.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const fideitem& item : fideitems) out.push_back(item.name);
  return out;
}

// Each test gets a scratch file plus the Windows form of its path, with player_list_scope held for
// the test's whole run.
struct RatingListFile : ::testing::Test {
  scratch_dir dir;
  std::string host_path = dir.path("players_list_foa.txt");
  std::string path = winapi_to_windows_path(host_path);
  player_list_scope scope;
};

// The first line is dropped even when it would pass as a player; blank, lower-case and
// identifier-only lines are skipped, and the rest keep file order.
TEST_F(RatingListFile, ReadsPlayersInFileOrderWithEitherLineEnding) {
  const std::vector<std::string> lines = {
      // A header that would itself pass as a player is still dropped.
      player_line("9", "Header, Line", "NOR", "M", "GM", "2900", ""),
      player_line("1", "First, Player", "NOR", "M", "", "1500", ""),
      "",
      player_line("2", "lower, case", "NOR", "M", "", "1500", ""),
      "1503014",
      "3" + std::string(14, ' ') + "Short, Line",  // its name must not keep a CR
      player_line("4", "Last, Player", "NOR", "F", "", "", "2000"),
  };
  const std::vector<std::string> expected = {"First, Player", "Short, Line", "Last, Player"};
  // All four combinations of LF or CR LF, with or without a final line ending, must give the same
  // three players, and each read replaces the list left by the previous round.
  for (const char* eol : {"\n", "\r\n"}) {
    for (bool last_eol : {true, false}) {
      SCOPED_TRACE(std::string(eol == std::string("\n") ? "LF" : "CR LF") +
                   (last_eol ? "" : ", no line ending after the last line"));
      write_text(host_path, join(lines, eol, last_eol));
      read_rating_list(path);
      EXPECT_EQ(names(), expected);
      ASSERT_EQ(fideitems.size(), 3u);
      // The last line's birth year 2000 and sex F, code 1, are read whether or not a line ending
      // follows it.
      EXPECT_EQ(fideitems[2].birth_year, 2000);
      EXPECT_EQ(fideitems[2].sex, 1);
    }
  }
}

// 3 << 20 is 3145728 filler bytes after the last column.
TEST_F(RatingListFile, LinesLongerThanAReadBlockKeepTheirFields) {
  // Three megabytes after the last column: the line spans several reads.
  const std::string long_line =
      player_line("1", "Long, Line", "NOR", "M", "IM", "2400", "1980") + std::string(3 << 20, 'x');
  // After the long line, the next line must still begin a fresh record, so its identifier 2 is
  // read from column 1.
  write_text(
      host_path,
      join({HEADER, long_line, player_line("2", "Next, Line", "", "", "", "", "")}, "\r\n", true));
  read_rating_list(path);
  ASSERT_EQ(names(), (std::vector<std::string>{"Long, Line", "Next, Line"}));
  // IM gives title 1.
  EXPECT_EQ(fideitems[0].title, 1);
  EXPECT_EQ(fideitems[0].elo, 2400);
  EXPECT_EQ(fideitems[0].birth_year, 1980);
  EXPECT_EQ(fideitems[1].fide_id, 2);
}

// A file holding one player shrinks a 5000-record list to that one player; read_rating_list
// returns the number of players read.
TEST_F(RatingListFile, ReplacesTheFormerListUnlessTheFileHoldsNoPlayer) {
  write_text(host_path,
             join({HEADER, player_line("1", "New, Player", "", "", "", "", "")}, "\n", true));
  fideitems.resize(5000);
  EXPECT_EQ(read_rating_list(path), 1u);
  EXPECT_EQ(names(), std::vector<std::string>{"New, Player"});

  // An empty file, the header with a line ending and the header alone each return 0 and leave the
  // list in place.
  for (const std::string& text : {std::string(), HEADER + "\r\n", HEADER}) {
    write_text(host_path, text);
    EXPECT_EQ(read_rating_list(path), 0u);
    EXPECT_EQ(names(), std::vector<std::string>{"New, Player"});
  }
}

// With a spare vector, the replaced list's storage moves into the spare, which is left empty but
// with room for its 5000 records.
TEST_F(RatingListFile, HandsTheFormerListsMemoryToASpareOnlyWhenItReplacesTheList) {
  write_text(host_path,
             join({HEADER, player_line("1", "New, Player", "", "", "", "", "")}, "\n", true));
  fideitems.resize(5000);
  std::vector<fideitem> spare;
  EXPECT_EQ(read_rating_list(winapi_utf8_to_utf16(path), spare), 1u);
  EXPECT_EQ(names(), std::vector<std::string>{"New, Player"});
  EXPECT_TRUE(spare.empty());
  EXPECT_GE(spare.capacity(), 5000u);

  write_text(host_path, HEADER);
  // When no player is read, the spare is left alone with capacity 0 and the list stays as it was.
  std::vector<fideitem> untouched;
  EXPECT_EQ(read_rating_list(winapi_utf8_to_utf16(path), untouched), 0u);
  EXPECT_EQ(untouched.capacity(), 0u);
  EXPECT_EQ(names(), std::vector<std::string>{"New, Player"});
}

// rating_list_error is thrown before the global list is touched.
TEST_F(RatingListFile, AMissingFileThrowsAndKeepsTheList) {
  fideitems.resize(2);
  fideitems[0].name = "Kept, Player";
  EXPECT_THROW(read_rating_list(path), rating_list_error);
  ASSERT_EQ(fideitems.size(), 2u);
  EXPECT_EQ(fideitems[0].name, "Kept, Player");
}

// Records are ordered from the highest rating down, and ties keep their input order: 9999 gives g;
// 2700 gives c then f; 1500 gives a, d, i; 1 gives h; 0 gives b then e.
TEST(SortByElo, HighestFirstAndStableWithinARating) {
  player_list_scope scope;
  const std::vector<std::pair<uint16_t, const char*>> input = {
      {1500, "a"}, {0, "b"},    {2700, "c"}, {1500, "d"}, {0, "e"},
      {2700, "f"}, {9999, "g"}, {1, "h"},    {1500, "i"},
  };
  fideitems.clear();
  for (const auto& [elo, name] : input) {
    fideitem item;
    item.elo = elo;
    item.name = name;
    fideitems.push_back(item);
  }
  // A copy to restore before each spare case, because sort_by_elo reorders the global list.
  const std::vector<fideitem> unsorted = fideitems;
  const std::vector<std::string> expected = {"g", "c", "f", "a", "d", "i", "h", "b", "e"};
  sort_by_elo();
  EXPECT_EQ(names(), expected);

  // With a spare list: its memory makes the sorted list when it has room for
  // all records and at most an eighth more (another one is released), and it
  // takes the memory of the list as it was.
  for (size_t room :
       {size_t{0}, input.size() - 1, input.size(), input.size() + 1, 4 * input.size()}) {
    SCOPED_TRACE("a spare with room for " + std::to_string(room));
    fideitems = unsorted;
    const fideitem* former = fideitems.data();
    std::vector<fideitem> spare;
    spare.reserve(room);
    const fideitem* lent = spare.data();
    sort_by_elo(spare);
    EXPECT_EQ(names(), expected);
    // With 9 records, an eighth more is 9 + 9/8 = 10 in whole numbers, so rooms of 9 and 10 lend
    // their memory while 0, 8 and 36 do not. A refused spare leaves the sorted list with capacity
    // exactly 9.
    if (room >= input.size() && room <= input.size() + 1) {
      EXPECT_EQ(fideitems.data(), lent);
    } else {
      EXPECT_EQ(fideitems.capacity(), input.size());
    }
    EXPECT_TRUE(spare.empty());
    // Whether or not its memory was used, the spare ends empty and holds the unsorted list's
    // former storage.
    EXPECT_EQ(spare.data(), former);
  }
  // Sorting an empty list leaves it empty.
  fideitems.clear();
  sort_by_elo();
  EXPECT_TRUE(fideitems.empty());
}

// ---- the import, as the settings window runs it ------------------------------------

struct Import : ::testing::Test {
  // Members are initialised in declaration order, so dir exists before the paths below are built
  // from it.
  scratch_dir dir;
  player_list_scope scope;
  fake_host fake;
  std::string list_host_path = dir.path("players_list_foa.txt");
  // players.dat lives in the plugins folder under the host folder that SetUp points at dir.
  std::string dat_host_path = dir.path("plugins/players.dat");
  // What each open-file dialog was handed.
  struct seen_dialog {
    // A copy of the structure the dialog got; its strings are copied into the fields below while
    // the dialog is still running.
    OPENFILENAMEW block;  // its pointers are valid only during the dialog
    std::u16string filter, initial_dir, default_extension;
    bool name_empty;
  };
  std::vector<seen_dialog> dialogs;

  // The host folder is the scratch root, and the plugins folder must exist before players.dat can
  // be written in it; both service groups resolve through the fake host.
  void SetUp() override {
    winapi_set_host_folder(dir.root.string());
    std::filesystem::create_directory(dir.path("plugins"));
    bind_start_services(fake_host::resolve);
    bind_other_services(fake_host::resolve);
  }
  // Removes the dialog handler, whose lambda captures this, before the fixture goes away.
  void TearDown() override {
    winapi_set_file_dialog_handler(nullptr);
    unbind_services();
  }
  // The user picks `host_path` (empty: cancels).
  void answer(const std::string& host_path) {
    // Each dialog is recorded before it is answered. A save dialog or an empty path returns FALSE,
    // which is a cancel; otherwise the chosen path is written into the structure's file buffer.
    winapi_set_file_dialog_handler([this, host_path](bool save, OPENFILENAMEW* ofn) -> BOOL {
      // A null pointer is recorded as "(null)", so a missing string still compares as text.
      auto text = [](const WCHAR* p) { return p ? std::u16string(p) : u"(null)"; };
      seen_dialog seen{
          *ofn, {}, text(ofn->lpstrInitialDir), text(ofn->lpstrDefExt), ofn->lpstrFile[0] == 0};
      // The filter list: entries ended by NUL, the list by an empty entry.
      for (const WCHAR* p = ofn->lpstrFilter; p && (p[0] || p[1]); ++p) seen.filter += p[0];
      dialogs.push_back(seen);
      if (save || host_path.empty()) return FALSE;
      return winapi_fill_file_name(ofn, utf16(winapi_to_windows_path(host_path)));
    });
  }
  // The raw bytes of players.dat, read afresh on each call.
  std::vector<uint8_t> dat() const { return read_host_file(dat_host_path); }
};

// The four players are checked in sorted order: 2700 first, then the two 1500s in file order, then
// the unrated one.
TEST_F(Import, AsksForTheListThenSortsAndWritesIt) {
  write_text(list_host_path,
             join({HEADER, player_line("11", "Weak, One", "NOR", "M", "", "1500", "2001"),
                   player_line("12", "Unrated, One", "NOR", "M", "", "", ""),
                   player_line("13", "Strong, One", "NOR", "M", "GM", "2700", "1980"),
                   player_line("14", "Weak, Two", "NOR", "F", "", "1500", "1999")},
                  "\r\n", true));
  answer(list_host_path);
  import_rating_list();

  ASSERT_EQ(dialogs.size(), 1u);
  // The open dialog has no owner, one filter entry, a 1024-character name buffer, the host folder
  // with a trailing backslash as its start, "txt" as the default extension and no flags.
  const OPENFILENAMEW& d = dialogs[0].block;
  EXPECT_EQ(d.lStructSize, sizeof(OPENFILENAMEW));
  EXPECT_EQ(d.hwndOwner, nullptr);
  EXPECT_EQ(dialogs[0].filter,
            std::u16string(u"Список игроков от FIDE") + u'\0' + u"players_list*.txt");
  EXPECT_EQ(d.nFilterIndex, 1u);
  EXPECT_EQ(d.nMaxFile, 1024u);
  EXPECT_EQ(utf8(dialogs[0].initial_dir), winapi_to_windows_path(dir.root.string()) + "\\");
  EXPECT_EQ(utf8(dialogs[0].default_extension), "txt");
  EXPECT_EQ(d.lpstrTitle, nullptr);
  EXPECT_EQ(d.Flags, 0u);
  EXPECT_EQ(d.lpstrCustomFilter, nullptr);
  EXPECT_EQ(d.lpstrFileTitle, nullptr);
  EXPECT_EQ(d.lpfnHook, nullptr);
  EXPECT_EQ(d.FlagsEx, 0u);
  EXPECT_TRUE(dialogs[0].name_empty);

  EXPECT_EQ(names(),
            (std::vector<std::string>{"Strong, One", "Weak, One", "Weak, Two", "Unrated, One"}));
  EXPECT_TRUE(fake.message_windows.empty());  // success is silent
  // players.dat holds exactly the list in memory.
  std::vector<fideitem> imported = fideitems;
  fideitems.clear();
  load_players(winapi_to_windows_path(dat_host_path));
  ASSERT_EQ(fideitems.size(), imported.size());
  for (size_t i = 0; i < imported.size(); ++i) {
    EXPECT_EQ(fideitems[i].name, imported[i].name);
    EXPECT_EQ(fideitems[i].birth_year, imported[i].birth_year);
  }
  // No file with a ".new" suffix may be left next to players.dat.
  EXPECT_FALSE(std::filesystem::exists(dat_host_path + ".new"));
}

TEST_F(Import, ACancelledDialogChangesNothing) {
  // players.dat gets known content so the test can show its bytes stay unchanged.
  write_host_file(dat_host_path, {0, 0, 0, 1, 0, 0, 0, 5, 1, 'A', 0, 0, 2, 6, 0, 0, 0});
  const auto before = dat();
  fideitems.resize(1);
  fideitems[0].name = "Loaded, Player";
  // An empty answer makes the dialog return FALSE.
  answer("");
  import_rating_list();
  EXPECT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dat(), before);
  EXPECT_EQ(names(), std::vector<std::string>{"Loaded, Player"});
  EXPECT_TRUE(fake.message_windows.empty());
}

// A missing list file is caught inside import_rating_list, which shows one failure message naming
// the path and leaves both the list in memory and players.dat alone.
TEST_F(Import, AnUnreadableListIsReportedAndKeepsListAndFile) {
  write_host_file(dat_host_path, {0, 0, 0, 1, 0, 0, 0, 5, 1, 'A', 0, 0, 2, 6, 0, 0, 0});
  const auto before = dat();
  fideitems.resize(1);
  fideitems[0].name = "Loaded, Player";
  answer(dir.path("players_list_missing.txt"));
  import_rating_list();  // nothing escapes
  EXPECT_EQ(dat(), before);
  EXPECT_EQ(names(), std::vector<std::string>{"Loaded, Player"});
  ASSERT_EQ(fake.message_windows.size(), 1u);
  const auto& message = fake.message_windows[0];
  EXPECT_EQ(message.failure, 1);
  EXPECT_EQ(utf8(message.title), "Список FIDE не загружен");
  EXPECT_EQ(
      utf8(message.lines[0]),
      "Не удалось прочитать файл " + winapi_to_windows_path(dir.path("players_list_missing.txt")));
}

// 500 players are imported, then a list of two; afterwards the file must hold only the two.
TEST_F(Import, ASmallerListReplacesALargerOneCompletely) {
  std::vector<std::string> big = {HEADER};
  for (int i = 0; i < 500; ++i) {
    big.push_back(player_line(std::to_string(1000 + i), "Big, Player" + std::to_string(i), "NOR",
                              "M", "", std::to_string(1000 + i), "1990"));
  }
  write_text(list_host_path, join(big, "\n", true));
  answer(list_host_path);
  import_rating_list();
  ASSERT_EQ(fideitems.size(), 500u);

  write_text(list_host_path, join({HEADER, player_line("1", "Small, One", "", "", "", "", ""),
                                   player_line("2", "Small, Two", "", "", "", "", "")},
                                  "\n", true));
  import_rating_list();
  EXPECT_EQ(names(), (std::vector<std::string>{"Small, One", "Small, Two"}));
  // The size is 4 bytes plus, for each player, 12 bytes and the length of its name: "Small, One"
  // and "Small, Two" are 10 characters each, so 4 + 2 * 22 = 48.
  EXPECT_EQ(dat().size(), 4u + 2 * (12 + 10));
}

// A list as UTF-16 text: every second byte is 0, so no line qualifies.
std::string as_utf16le(const std::string& ascii) {
  // FF FE is the UTF-16 little-endian byte order mark, followed by each ASCII character and a NUL
  // byte.
  std::string text = "\xFF\xFE";
  for (char c : ascii) text += {c, '\0'};
  return text;
}

// No file here yields a player, so the import reports it with one failure message naming the list
// file and keeps both the list and players.dat.
TEST_F(Import, AListWithoutAPlayerIsReportedAndKeepsListAndFile) {
  const std::vector<std::string> lines = {HEADER, player_line("1", "New, One", "", "", "", "", ""),
                                          player_line("2", "New, Two", "", "", "", "", "")};
  struct no_player_case {
    const char* what;
    std::string text;
  };
  // With lone CR endings no line break is found, so the whole text forms one first line and is
  // dropped.
  const no_player_case cases[] = {
      {"an empty file", ""},
      {"the header alone", HEADER + "\r\n"},
      {"lone CR line ends (one long line)", join(lines, "\r", true)},
      {"UTF-16 text", as_utf16le(join(lines, "\r\n", true))},
  };
  write_host_file(dat_host_path, {0, 0, 0, 1, 0, 0, 0, 5, 1, 'A', 0, 0, 2, 6, 0, 0, 0});
  const auto before = dat();
  answer(list_host_path);
  for (const no_player_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(list_host_path, c.text);
    // The list and the messages are reset each round, so no case can pass on what the previous one
    // left.
    fideitems.resize(1);
    fideitems[0].name = "Loaded, Player";
    fake.message_windows.clear();
    import_rating_list();
    EXPECT_EQ(dat(), before);
    EXPECT_EQ(names(), std::vector<std::string>{"Loaded, Player"});
    ASSERT_EQ(fake.message_windows.size(), 1u);
    EXPECT_EQ(fake.message_windows[0].failure, 1);
    EXPECT_EQ(utf8(fake.message_windows[0].title), "Список FIDE не загружен");
    EXPECT_EQ(utf8(fake.message_windows[0].lines[0]),
              "В файле " + winapi_to_windows_path(list_host_path) + " нет ни одного игрока");
  }
}

// The folders hold ü, ø and a CJK character. The import must still open the list there and write
// players.dat without any message, and "Only, One" gives 4 + 12 + 9 = 25 bytes.
TEST_F(Import, AListInAFolderNamedWithLettersOutsideTheAnsiCodePage) {
  // Both the list's folder and the host folder.
  const std::filesystem::path home = dir.root / "j\u00fcrgen-\u00f8-\u6587";
  std::filesystem::create_directories(home / "plugins");
  winapi_set_host_folder(home.string());
  const std::string list = (home / "players_list_foa.txt").string();
  write_text(list, join({HEADER, player_line("1", "Only, One", "", "", "", "", "")}, "\n", true));
  answer(list);
  import_rating_list();
  EXPECT_TRUE(fake.message_windows.empty());
  EXPECT_EQ(names(), std::vector<std::string>{"Only, One"});
  EXPECT_EQ(read_host_file((home / "plugins" / "players.dat").string()).size(), 4u + 12 + 9);
}

TEST_F(Import, AWriteProtectedFolderIsReportedAndKeepsPlayersDat) {
  write_host_file(dat_host_path, {0, 0, 0, 1, 0, 0, 0, 5, 1, 'A', 0, 0, 2, 6, 0, 0, 0});
  const auto before = dat();
  // With the owner's write bit removed from plugins, players.dat there cannot be replaced.
  std::filesystem::permissions(dir.path("plugins"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  write_text(list_host_path,
             join({HEADER, player_line("1", "Only, One", "", "", "", "", "")}, "\n", true));
  answer(list_host_path);
  // As a user for whom the folder's mode holds (root ignores it), in a child
  // process whose exit status says whether all went as it should.
  EXPECT_EXIT(
      {
        if (!file_modes_hold()) std::_Exit(2);
        import_rating_list();
        const bool reported = fake.message_windows.size() == 1 &&
                              utf8(fake.message_windows[0].title) == "Список FIDE не сохранён";
        std::_Exit(reported && dat() == before && names() == std::vector<std::string>{"Only, One"}
                       ? 0
                       : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // Write permission is given back after the child has run, so the folder is writable again.
  std::filesystem::permissions(dir.path("plugins"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
}

// A header is recognised only when its column names stand at their own columns: a shift of one
// column, a cut at 80 characters or a player line all fail.
TEST(RatingListHeader, TheColumnNamesMustStandAtTheirColumns) {
  EXPECT_TRUE(is_rating_list_header(HEADER));
  std::string sample_header;
  // PI_SOURCE_DIR names the source tree, and the first line of its example list file must pass as
  // a header.
  std::ifstream in(std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt");
  std::getline(in, sample_header);
  // A CR left by a CR LF line end is removed before the check.
  if (!sample_header.empty() && sample_header.back() == '\r') sample_header.pop_back();
  EXPECT_TRUE(is_rating_list_header(sample_header));
  EXPECT_FALSE(is_rating_list_header(""));
  EXPECT_FALSE(is_rating_list_header(" " + HEADER));          // shifted by one column
  EXPECT_FALSE(is_rating_list_header(HEADER.substr(0, 80)));  // cut before "Sex"
  EXPECT_FALSE(is_rating_list_header(player_line("1", "Name, Fed", "NOR", "M", "GM", "", "")));
}

// With the plugins folder gone, players.dat cannot be created, but the imported list is still used
// in memory and a not-saved message is shown.
TEST_F(Import, AFileThatCannotBeWrittenIsReported) {
  // remove deletes the folder only because it is still empty at this point.
  std::filesystem::remove(dir.path("plugins"));
  write_text(list_host_path,
             join({HEADER, player_line("1", "Only, One", "", "", "", "", "")}, "\n", true));
  answer(list_host_path);
  import_rating_list();
  // The new list is used for the rest of the run.
  EXPECT_EQ(names(), std::vector<std::string>{"Only, One"});
  ASSERT_EQ(fake.message_windows.size(), 1u);
  EXPECT_EQ(fake.message_windows[0].failure, 1);
  EXPECT_EQ(utf8(fake.message_windows[0].title), "Список FIDE не сохранён");
  EXPECT_FALSE(std::filesystem::exists(dat_host_path));
}

}  // namespace
