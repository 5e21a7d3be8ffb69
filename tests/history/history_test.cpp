// The rating history: FIDE's lists read by their header line, the months
// kept per player, history.dat written and read back, lookups at a month.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "historyfile.h"
#include "listreader.h"
#include "playerlist/playercodes.h"
#include "support/scratch_dir.h"

namespace {

// A monthly list's header, whose rating column is named after its month (JAN19); the reader finds
// every column by its name here, so the padding between names is what places each value on a
// player line.
const std::string MONTHLY =
    "ID Number      Name                                                         Fed Sex Tit  WTit "
    "OTit           FOA JAN19 Gms  K   B-day Flag";
// The combined layout has three rating columns; the tests expect SRtng to be read as the rating,
// and its name carries no month, so the month must come from the file name or the option.
const std::string COMBINED =
    "ID Number      Name                                                         Fed Sex Tit  WTit "
    "OTit           FOA SRtng SGm SK RRtng RGm Rk BRtng BGm BK B-day Flag";
// A layout of our own: the columns in another order, other names, the
// rating last (before the line ending).
const std::string OWN = "Title  FIDE_ID    Name                          Rating";

using fields = std::vector<std::pair<std::string, std::string>>;

// A line of the layout of `header`: each value where its column's name begins.
std::string line_of(const std::string& header, const fields& values) {
  // Twenty blanks past the header's width let a value written at the last column's name (Rating in
  // OWN) run past the header's end. Each replace overwrites exactly value.size() blanks, so the
  // line's length never changes.
  std::string line(header.size() + 20, ' ');
  for (const auto& [column, value] : values) {
    // find takes the first match, so "Tit" lands in the Tit column of MONTHLY and COMBINED, not in
    // the later WTit.
    const size_t at = header.find(column);
    EXPECT_NE(at, std::string::npos) << column;
    line.replace(at, value.size(), value);
  }
  return line;
}

std::string list_text(const std::string& header, const std::vector<fields>& players) {
  // Lines end in CR LF, the line ending these tests use for FIDE's files.
  std::string text = header + "\r\n";
  for (const fields& p : players) text += line_of(header, p) + "\r\n";
  return text;
}

// "id elo title" for each player.
std::vector<std::string> players_of(const month_list& list) {
  // Entries come out in the order the list holds them; a title code below NO_TITLE is printed
  // through title_text, and anything else as "-".
  std::vector<std::string> out;
  for (const history_entry& e : list.players)
    out.push_back(std::to_string(e.fide_id) + " " + std::to_string(e.elo) + " " +
                  std::string(e.title < NO_TITLE ? title_text(e.title) : "-"));
  return out;
}

// The expected result shows what the reader keeps: an unrated player with a title (elo 0), a rated
// one without a title, and no line without an identifier. A CM comes out with no title, and the
// players are in identifier order.
TEST(ListReader, ColumnsAreFoundByTheirNamesInTheHeader) {
  struct layout_case {
    std::string header, rating, title;
  };
  const layout_case layouts[] = {
      {MONTHLY, "JAN19", "Tit"}, {COMBINED, "SRtng", "Tit"}, {OWN, "Rating", "Title"}};
  for (const layout_case& l : layouts) {
    // FIDE's own layouts start with "ID Number"; OWN names its identifier column FIDE_ID.
    const std::string id = l.header.starts_with("ID") ? "ID Number" : "FIDE_ID";
    // A woman grandmaster whose WTit column also holds her title, an
    // unrated player with a title, one with neither (left out), a CM (no
    // title), a line without an identifier, and players out of order.
    const std::string text = list_text(
        l.header,
        {
            {{id, "700070"}, {"Name", "Polgar, Judit"}, {l.rating, "2675"}, {l.title, "GM"}},
            {{id, "1503014"}, {"Name", "Carlsen, Magnus"}, {l.rating, "2835"}, {l.title, "GM"}},
            {{id, "5"}, {"Name", "Titled, Unrated"}, {l.title, "WFM"}},
            {{id, "6"}, {"Name", "Plain, Unrated"}},
            {{id, "7"}, {"Name", "Club, Player"}, {l.rating, "2210"}, {l.title, "CM"}},
            {{"Name", "No, Identifier"}, {l.rating, "2000"}},
        });
    month_list list;
    std::string message;
    // The option given is the month the JAN19 column names, so the two agree.
    ASSERT_TRUE(read_list_text(text, "list.txt", month_number(2019, 1), list, message))
        << l.header << ": " << message;
    EXPECT_EQ(list.month, month_number(2019, 1));
    EXPECT_EQ(players_of(list), (std::vector<std::string>{"5 0 WFM", "7 2210 -", "700070 2675 GM",
                                                          "1503014 2835 GM"}))
        << l.header;
  }
}

TEST(ListReader, AFileWithoutAColumnItNeedsIsRefusedByName) {
  // The message names the file and the first missing column, checked as identifier, name, then
  // rating; an empty header lacks all three and is reported as lacking the identifier.
  const std::pair<std::string, std::string> cases[] = {
      {"Name   JAN19 Tit", "old.txt: no identifier column in its header line"},
      {"ID Number   JAN19", "old.txt: no name column in its header line"},
      {"ID Number      Name      Fed Sex Tit Gms", "old.txt: no rating column in its header line"},
      {"", "old.txt: no identifier column in its header line"},
  };
  for (const auto& [header, expected] : cases) {
    month_list list;
    std::string message;
    // An option of -1 gives no month.
    EXPECT_FALSE(read_list_text(header + "\n1 A 2000\n", "old.txt", -1, list, message)) << header;
    EXPECT_EQ(message, expected);
  }
}

TEST(ListReader, TheMonthComesFromTheColumnTheFileNameOrTheOption) {
  const std::string combined =
      list_text(COMBINED, {{{"ID Number", "1"}, {"Name", "A, B"}, {"SRtng", "2000"}}});
  // A lower-case column name still gives the month, with a two-digit year: mar05 reads as 2005-03,
  // as FEB71 in a file name reads as 1971-02.
  std::string lower_monthly = MONTHLY;
  lower_monthly.replace(lower_monthly.find("JAN19"), 5, "mar05");
  const std::string early =
      list_text(lower_monthly, {{{"ID Number", "1"}, {"Name", "A, B"}, {"mar05", "2000"}}});
  const std::string monthly =
      list_text(MONTHLY, {{{"ID Number", "1"}, {"Name", "A, B"}, {"JAN19", "2000"}}});
  const int32_t option = month_number(2024, 3);
  struct month_case {
    const std::string* text;
    std::string file;
    int32_t option;
    std::string month;  // or the message of a refusal
  };
  // The order of precedence: a month in the column name beats the option, a file name is used when
  // the column has none, and the option only when neither has one. With no month anywhere, or with
  // the column and the file name disagreeing, the list is refused.
  const month_case cases[] = {
      {&monthly, "/lists/whatever.txt", option,
       "2019-01"},  // the column's name wins over the option
      {&early, "list.txt", -1, "2005-03"},
      {&monthly, "/lists/standard_jan19frl.txt", -1, "2019-01"},
      {&combined, "/lists/standard_FEB71frl.txt", option, "1971-02"},
      {&combined, "/lists/players_list_foa.txt", option, "2024-03"},
      {&combined, "/lists/players_list_foa.txt", -1,
       "/lists/players_list_foa.txt: no month in its rating column (SRtng) or its name; give it "
       "with --month YYYY-MM"},
      {&monthly, "/lists/standard_feb19frl.txt", option,
       "/lists/standard_feb19frl.txt: the rating column JAN19 says 2019-01, the file name 2019-02"},
  };
  for (const month_case& c : cases) {
    month_list list;
    std::string message;
    const bool read = read_list_text(*c.text, c.file, c.option, list, message);
    EXPECT_EQ(read ? month_text(list.month) : message, c.month) << c.file;
  }
}

TEST(ListReader, AFileReadInBlocksGivesWhatItsTextGives) {
  // Lines across block boundaries, CR LF, no line ending after the last.
  std::vector<fields> players;
  for (int i = 1; i <= 30000; ++i)
    players.push_back({{"ID Number", std::to_string(1000 + i)},
                       {"Name", "Player, Number" + std::to_string(i)},
                       {"JAN19", std::to_string(1400 + i % 1300)},
                       {"Tit", i % 7 == 0 ? "IM" : ""}});
  std::string text = list_text(MONTHLY, players);
  // The final CR LF is cut off, so the last line ends at end of file.
  text.resize(text.size() - 2);
  scratch_dir dir;
  const std::string path = dir.path("standard_jan19frl.txt");
  // Written in binary mode so the CR LF endings reach the file byte for byte.
  std::ofstream(path, std::ios::binary) << text;
  month_list from_text, from_file;
  // buffer is handed to read_list_file for its block reads.
  std::string message, buffer;
  ASSERT_TRUE(read_list_text(text, path, -1, from_text, message)) << message;
  ASSERT_TRUE(read_list_file(path, -1, from_file, buffer, message)) << message;
  EXPECT_EQ(from_file.players.size(), 30000u);
  EXPECT_EQ(players_of(from_file), players_of(from_text));
}

// ---- the history -----------------------------------------------------------

month_list month_of(int year, int month, std::vector<history_entry> players) {
  // The month comes first, then the players in the order given.
  return month_list{month_number(year, month), std::move(players)};
}

// The view of `history` as written and read back.
history_view reopened(const rating_history& history) {
  // Each check on the history goes through encode_history and open_history, so it tests the file
  // format as well as the data held in memory.
  history_view view;
  std::string error;
  EXPECT_TRUE(open_history(encode_history(history), view, error)) << error;
  return view;
}

std::string state_text(const history_state& s) {
  // "-" marks a month in which the player is not listed; otherwise the elo, followed by the title
  // when there is one.
  if (!s.listed) return "-";
  return std::to_string(s.elo) + (s.title < NO_TITLE ? " " + std::string(title_text(s.title)) : "");
}

TEST(RatingHistory, MonthsAddedInAnyOrderAndReplacedGiveEachPlayersSeries) {
  // put_month returns true only when it replaces a month already held, and false when it adds a
  // new one.
  rating_history history;
  // Title codes as title_text shows them in these tests: 0 is GM and 1 is IM.
  const uint8_t GM = 0, IM = 1;
  // Player 10 appears in February, leaves in April and comes back in May;
  // player 20 changes title; player 30 is in every month, rating unchanged.
  EXPECT_FALSE(put_month(
      history, month_of(2019, 5, {{10, 2400, NO_TITLE}, {20, 2500, GM}, {30, 2100, NO_TITLE}})));
  EXPECT_FALSE(put_month(history, month_of(2019, 1, {{20, 2450, IM}, {30, 2100, NO_TITLE}})));
  EXPECT_FALSE(put_month(
      history, month_of(2019, 3, {{10, 1999, NO_TITLE}, {20, 2400, IM}, {30, 2100, NO_TITLE}})));
  EXPECT_FALSE(put_month(
      history, month_of(2019, 2, {{10, 9, NO_TITLE}, {20, 2460, IM}, {30, 2100, NO_TITLE}})));
  EXPECT_FALSE(put_month(history, month_of(2019, 4, {{20, 2480, GM}, {30, 2100, NO_TITLE}})));
  // February again, corrected: replaces the month held.
  EXPECT_TRUE(put_month(
      history, month_of(2019, 2, {{10, 1950, NO_TITLE}, {20, 2460, IM}, {30, 2100, NO_TITLE}})));

  const history_view view = reopened(history);
  std::vector<std::string> months;
  for (size_t m = 0; m < view.months.size(); ++m)
    months.push_back(month_text(view.months[m]) + " " + std::to_string(view.month_players[m]));
  // Months come back in calendar order whatever order they were added in, each with its count of
  // players: January has 2 because player 10 first appears in February.
  EXPECT_EQ(months, (std::vector<std::string>{"2019-01 2", "2019-02 3", "2019-03 3", "2019-04 2",
                                              "2019-05 3"}));
  auto series = [&](int32_t id) {
    std::vector<std::string> out;
    for (const history_state& s : player_series(view, id)) out.push_back(state_text(s));
    return out;
  };
  // One state per month held. February shows 1950 because the corrected month replaced the first
  // one (9), and an identifier never listed gives an empty series.
  EXPECT_EQ(series(10), (std::vector<std::string>{"-", "1950", "1999", "-", "2400"}));
  EXPECT_EQ(series(20),
            (std::vector<std::string>{"2450 IM", "2460 IM", "2400 IM", "2480 GM", "2500 GM"}));
  EXPECT_EQ(series(30), (std::vector<std::string>(5, "2100")));
  EXPECT_TRUE(series(11).empty());

  // Read back whole, it is the history that was written.
  const rating_history again = expand_history(view);
  ASSERT_EQ(again.months.size(), history.months.size());
  for (size_t m = 0; m < again.months.size(); ++m) {
    // Months are compared by position, so expand_history must rebuild them in the same calendar
    // order as history holds them.
    month_list a = again.months[m], b = history.months[m];
    EXPECT_EQ(players_of(a), players_of(b)) << m;
  }
}

TEST(RatingHistory, ALookupTakesTheLatestMonthNotAfterTheGivenOne) {
  rating_history history;
  put_month(history, month_of(2010, 1, {{10, 2400, NO_TITLE}}));
  put_month(history, month_of(2010, 4, {{10, 2410, NO_TITLE}}));
  put_month(history, month_of(2010, 7, {{10, 2420, NO_TITLE}}));
  const history_view view = reopened(history);
  const std::pair<int32_t, std::string> cases[] = {
      {month_number(2009, 12), "before"}, {month_number(2010, 1), "2400"},
      {month_number(2010, 3), "2400"},    {month_number(2010, 4), "2410"},
      {month_number(2010, 6), "2410"},    {month_number(2010, 7), "2420"},
      {month_number(2030, 1), "2420"},
  };
  for (const auto& [month, expected] : cases) {
    // The position of the latest month not after the one asked for, or a negative value before the
    // first month. For 2010-06 that is position 1 (April), so 2410; for 2030-01 it is July.
    const int position = month_position_at(view, month);
    EXPECT_EQ(position < 0 ? "before" : state_text(player_at(view, 10, position)), expected)
        << month_text(month);
  }
  // Position 2 is July; an identifier not in any month is not listed there.
  EXPECT_FALSE(player_at(view, 11, 2).listed);
}

TEST(RatingHistory, AnythingButASoundFileIsRefused) {
  rating_history history;
  put_month(history, month_of(2010, 1, {{10, 2400, 0}, {12, 2000, NO_TITLE}}));
  put_month(history, month_of(2010, 2, {{10, 2404, 0}}));
  const std::string bytes = encode_history(history);
  history_view view;
  std::string error;
  // An empty text opens as an empty history.
  EXPECT_TRUE(open_history("", view, error));  // no file yet: nothing held
  EXPECT_TRUE(view.months.empty());
  std::string wrong_version = bytes;
  wrong_version[11] = 9;
  std::string bad_change = bytes;
  bad_change.back() = 3;  // a change of an unknown kind
  // A file one byte short, one byte long, a damaged field, or text that is no history at all. The
  // same view is reused, so each refusal must also leave it empty and set an error.
  for (const std::string& damaged : {bytes.substr(0, bytes.size() - 1), bytes + "x", wrong_version,
                                     bad_change, std::string("players.dat")}) {
    EXPECT_FALSE(open_history(damaged, view, error)) << damaged.size();
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(view.ids.empty());
  }
}

}  // namespace
