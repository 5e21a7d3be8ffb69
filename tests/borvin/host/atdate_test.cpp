// Ratings at the game's date: which month a game's date selects, and
// borvin-host tag-all|tag --at-date run as a program with the real plug-in,
// a players.dat made by fidelist import and a history by fidelist history add.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/atdate.h"
#include "genlist.h"
#include "genmonthly.h"
#include "historyfile.h"
#include "support/scratch_dir.h"

namespace {

// For each row, date_of_game combines the Date and EventDate values, and classify_date returns the
// case and sets `position` to the index in `months` of the month whose list applies, or -1 when no
// month is picked.
TEST(AtDate, AGamesDateSelectsTheLatestMonthNotAfterIt) {
  // Months held: 2019-01, 2019-03, 2019-05.
  const std::vector<int32_t> months = {month_number(2019, 1), month_number(2019, 3),
                                       month_number(2019, 5)};
  // One case: the two tag values as they would appear in a game, the case expected, and the
  // expected index into `months` (-1 when the case picks no month).
  struct date_case_row {
    std::string date, event_date;
    date_case expected;
    int position;
  };
  const date_case_row rows[] = {
      {"2019.01.01", "", date_case::from_history, 0},
      {"2019.02.28", "", date_case::from_history, 0},  // between two lists: the earlier
      {"2019.03.??", "", date_case::from_history, 1},
      {"2019.05.31", "2018.01.01", date_case::from_history, 2},  // Date first
      {"2018.12.31", "", date_case::before_first, -1},
      {"2018.??.??", "", date_case::before_first, -1},
      {"2019.06.01", "", date_case::after_last, -1},
      {"2019.??.??", "", date_case::year_only, -1},
      {"2020.??.??", "", date_case::year_only, -1},
      {"????.??.??", "2019.04.02", date_case::from_history, 1},
      {"2019.??.??", "2019.04.02", date_case::from_history, 1},  // EventDate has the month
      {"????.??.??", "2018.??.??", date_case::before_first, -1},
      {"????.??.??", "", date_case::no_date, -1},
      {"", "", date_case::no_date, -1},
      {"19.03.2019", "", date_case::no_date, -1},
      {"2019.13.01", "", date_case::year_only, -1},
  };
  for (const date_case_row& r : rows) {
    // -2 is neither a valid index nor the -1 that the non-history cases expect, so a call that
    // leaves `position` unwritten fails the check below.
    int position = -2;
    // The dates are streamed into the message so that a failing row can be told apart from the
    // others in the table.
    EXPECT_EQ(classify_date(months, date_of_game(r.date, r.event_date), position), r.expected)
        << r.date << " " << r.event_date;
    EXPECT_EQ(position, r.position) << r.date << " " << r.event_date;
  }
}

// ---- borvin-host --at-date -------------------------------------------------

struct run_result {
  // Stays -1 when the program did not exit normally, e.g. when it was killed by a signal.
  int code = -1;
  std::string out;
};

// Reads the whole file as bytes; if the file cannot be opened, the iterator range is empty and the
// result is an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A monthly list's line: identifier, name, title and rating in their columns.
std::string monthly_line(const std::string& header, const std::string& rating_column, int id,
                         const std::string& name, int elo, const std::string& title) {
  // The line starts as blanks as wide as the header, and each field overwrites the blanks at the
  // column where its header label begins. The identifier goes at column 0, and "Tit " is searched
  // with its trailing space. The rating goes under the month's own column label, e.g. "JAN19".
  std::string line(header.size(), ' ');
  const std::string id_text = std::to_string(id), elo_text = std::to_string(elo);
  line.replace(0, id_text.size(), id_text);
  line.replace(header.find("Name"), name.size(), name);
  line.replace(header.find("Tit "), title.size(), title);
  line.replace(header.find(rating_column), elo_text.size(), elo_text);
  return line;
}

// Each test gets a new scratch directory with `home` inside it. SetUp fills that home with a
// players.dat and a three-month history before any test body runs.
class AtDateRun : public ::testing::Test {
 protected:
  scratch_dir dir;
  // This initializer uses `dir`, so `dir` must stay declared above it; members are initialized in
  // declaration order.
  std::string home = dir.path("home");

  // Runs a program from PI_BIN_DIR against this test's home, sending stdout and stderr to one file
  // that each call overwrites. It returns the exit status and everything printed.
  run_result run(const std::string& program, const std::string& args) {
    const std::string out = dir.path("out.txt");
    const std::string command = std::string(PI_BIN_DIR) + "/" + program + " --home '" + home +
                                "' " + args + " >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out)};
  }

  void SetUp() override {
    // players.dat today: Alpha a GM of 2500, Beta unrated; Gamma is in no
    // list of today.
    std::string list = std::string(GENLIST_HEADER) + "\n";
    genlist_player alpha, beta;
    alpha.fide_id = 100, alpha.name = "Alpha, Ann", alpha.standard = 2500, alpha.title = "GM";
    beta.fide_id = 200, beta.name = "Beta, Bob";
    list += format_list_line(alpha) + "\n" + format_list_line(beta) + "\n";
    std::ofstream(dir.path("players.txt"), std::ios::binary) << list;
    // An ASSERT in SetUp stops the test before its body runs, so no test works with a half-built
    // home.
    ASSERT_EQ(run("fidelist", "import " + dir.path("players.txt")).code, 0);

    // The history: Alpha an IM of 2400 in January, a GM of 2450 in March,
    // not listed in May.
    struct month_players {
      // The month's rating column label; it also names the list file written for that month.
      std::string column;
      std::vector<std::tuple<int, std::string, int, std::string>> players;
    };
    // Each tuple holds identifier, name, rating and title; an empty title leaves the title column
    // blank.
    const month_players months[] = {
        {"JAN19",
         {{100, "Alpha, Ann", 2400, "IM"},
          {200, "Beta, Bob", 2100, ""},
          {300, "Gamma, Gus", 2300, ""}}},
        {"MAR19",
         {{100, "Alpha, Ann", 2450, "GM"},
          {200, "Beta, Bob", 2120, ""},
          {300, "Gamma, Gus", 2300, ""}}},
        {"MAY19", {{200, "Beta, Bob", 2130, ""}}},
    };
    std::string files;
    for (const month_players& m : months) {
      const std::string header = monthly_header(m.column);
      // Lines are ended with CR LF, as the monthly lists are written here.
      std::string text = header + "\r\n";
      for (const auto& [id, name, elo, title] : m.players)
        text += monthly_line(header, m.column, id, name, elo, title) + "\r\n";
      const std::string path = dir.path("standard_" + m.column + "frl.txt");
      std::ofstream(path, std::ios::binary) << text;
      files += " " + path;
    }
    // All three monthly files are added in a single history add, whose paths are collected in
    // `files`, each with a leading space.
    ASSERT_EQ(run("fidelist", "history add" + files).code, 0);
  }

  // The settings file: save title, sex, Elo, country; overwrite the same; rename.
  void settings(const std::string& nine) {
    // The bytes are written unchanged; callers build them with an explicit length of 9 so that the
    // embedded NULs are kept.
    std::ofstream(home + "/player_info.dat", std::ios::binary) << nine;
  }

  // The games: White is the player looked at; Black is anonymous.
  std::string games() {
    struct game {
      std::string date, white, extra;
    };
    // The trailing numbers are the 1-based game numbers that the expectations refer to. Game 9 has
    // only WhiteFideId, game 13 has no identifier at all, and games 11 and 14 already carry Elo
    // and title.
    const game list[] = {
        {"2019.02.10", "Alpha, Ann", "[WhiteFIDE \"100\"]"},                            // 1
        {"2019.04.??", "Alpha, Ann", "[WhiteFIDE \"100\"]"},                            // 2
        {"2018.12.31", "Alpha, Ann", "[WhiteFIDE \"100\"]"},                            // 3
        {"2019.06.01", "Alpha, Ann", "[WhiteFIDE \"100\"]"},                            // 4
        {"????.??.??", "Alpha, Ann", "[WhiteFIDE \"100\"]"},                            // 5
        {"2019.??.??", "Alpha, Ann", "[WhiteFIDE \"100\"]"},                            // 6
        {"2018.??.??", "Alpha, Ann", "[WhiteFIDE \"100\"]"},                            // 7
        {"????.??.??", "Alpha, Ann", "[EventDate \"2019.01.15\"][WhiteFIDE \"100\"]"},  // 8
        {"2019.03.05", "Alpha, Ann", "[WhiteFideId \"100\"]"},                          // 9
        {"2019.01.20", "Beta, Bob", "[WhiteFIDE \"200\"][WhiteFideId \"100\"]"},        // 10
        {"2019.02.01", "Alpha, Ann",
         "[WhiteFIDE \"100\"][WhiteElo \"2300\"][WhiteTitle \"FM\"]"},  // 11
        {"2019.01.02", "Gamma, Gus", "[WhiteFIDE \"300\"]"},            // 12
        {"2019.05.03", "Alpha, Ann", ""},                               // 13
        {"2018.05.01", "Alpha, Ann",
         "[WhiteFIDE \"100\"][WhiteElo \"2222\"][WhiteTitle \"IM\"]"},  // 14
    };
    std::string text;
    // Each game gets the seven roster tags (Black always "Anonymous"), then its extra tags on one
    // line, a blank line and the movetext "*".
    for (const game& g : list)
      text += "[Event \"E\"]\n[Site \"S\"]\n[Date \"" + g.date + "\"]\n[Round \"1\"]\n[White \"" +
              g.white + "\"]\n[Black \"Anonymous\"]\n[Result \"*\"]\n" + g.extra + "\n\n*\n\n";
    const std::string path = dir.path("games.pgn");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Each game's White identifier, Elo and title ("-" for none) in `pgn`.
  static std::vector<std::string> white_tags(const std::string& pgn) {
    std::vector<std::string> out;
    const std::string text = slurp(pgn);
    for (size_t at = text.find("[Event "); at != std::string::npos;) {
      const size_t next = text.find("[Event ", at + 1);
      const std::string game = text.substr(at, next - at);
      auto tag = [&](const std::string& name) {
        // The search includes the space and the opening quote, so "[WhiteFIDE \"" does not match
        // "[WhiteFideId \"". The value starts name.size() + 3 characters later; for WhiteElo that
        // is t + 11.
        const size_t t = game.find("[" + name + " \"");
        if (t == std::string::npos) return std::string("-");
        const size_t v = t + name.size() + 3;
        return game.substr(v, game.find('"', v) - v);
      };
      // One entry per game in file order, e.g. "100 2400 IM", with "-" for each missing tag.
      out.push_back(tag("WhiteFIDE") + " " + tag("WhiteElo") + " " + tag("WhiteTitle"));
      at = next;
    }
    return out;
  }
};

TEST_F(AtDateRun, TagAllWritesTheRatingAndTitleOfEachGamesMonth) {
  // The explicit length 9 keeps the NUL bytes; without it the string would end at the first "\0".
  settings(std::string("\1\0\1\0\0\0\0\0\0", 9));  // titles and Elo, nothing replaced
  const std::string in = games();
  // --ambiguous skip avoids prompting for any name that matches more than one player.
  const run_result r = run("borvin-host", "tag-all " + in + " -o " + dir.path("out.pgn") +
                                              " --ambiguous skip --at-date");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(white_tags(dir.path("out.pgn")),
            (std::vector<std::string>{
                "100 2400 IM",  // January's list
                "100 2450 GM",  // March's, title changed
                "100 - -",      // before the first month
                "100 2500 GM",  // after the last: players.dat
                "100 2500 GM",  // no date: players.dat
                "100 2500 GM",  // a year only: players.dat
                "100 - -",      // a year before the first
                "100 2400 IM",  // EventDate
                "100 2450 GM",  // FideId: FIDE tag written
                "200 2100 -",   // FIDE wins over FideId; unrated today
                "100 2300 FM",  // existing tags kept
                "300 2300 -",   // not in players.dat
                "100 - -",      // found by name; not in May's list
                "100 2222 IM",  // existing tags never removed
            }));
  // The counts follow from the games: 8 sides get a month (games 1, 2, 8 to 13), and 1 of them,
  // game 13 in May, is missing from that month's list. Games 3, 7 and 14 fall before 2019-01, and
  // games 4, 6 and 5 are the three tagged from players.dat, making 14 in all.
  EXPECT_NE(r.out.find("  at date:  history 2019-01 to 2019-05 (3 months); used: 2019-01 2019-03 "
                       "2019-05\n"
                       "            sides from the month in force: 8 (not in its list: 1)\n"
                       "            before the first month: 3 (no Elo or title from the run)\n"
                       "            as tagged from players.dat: 1 after the last month, 1 with a "
                       "year only, 1 without a date\n"),
            std::string::npos)
      << r.out;

  // Without --at-date nothing changes, whatever the history holds.
  ASSERT_EQ(
      run("borvin-host", "tag-all " + in + " -o " + dir.path("plain.pgn") + " --ambiguous skip")
          .code,
      0);
  // Indices are 0-based: plain[2] is game 3, dated before the history, which still gets today's
  // 2500 GM. plain[11] is Gamma, who is in no list of today.
  const std::vector<std::string> plain = white_tags(dir.path("plain.pgn"));
  EXPECT_EQ(plain[0], "100 2500 GM");
  EXPECT_EQ(plain[2], "100 2500 GM");
  EXPECT_EQ(plain[11], "300 - -");
}

// Each case writes its settings bytes and reruns tag-all, checking only the listed games. The
// message adds 1 so that it matches the numbering in games().
TEST_F(AtDateRun, TheSettingsDecideWhatIsWrittenAndReplaced) {
  const std::string in = games();
  struct settings_case {
    std::string bytes, what;
    std::vector<size_t> games;  // 0-based
    std::vector<std::string> expected;
  };
  // For "replacing allowed", index 10 (game 11) has its 2300 FM replaced by January's 2400 IM.
  // Index 13 (game 14) still keeps 2222 IM because it is before the first month.
  const settings_case cases[] = {
      {std::string("\1\0\1\0\1\0\1\0\0", 9),
       "replacing allowed",
       {0, 2, 10, 13},
       {"100 2400 IM", "100 - -", "100 2400 IM", "100 2222 IM"}},
      {std::string("\0\0\0\0\0\0\0\0\0", 9),
       "no Elo, no title",
       {0, 3, 11},
       {"100 - -", "100 - -", "300 - -"}},
      {std::string("\1\0\0\0\0\0\0\0\0", 9),
       "titles only",
       {0, 1, 11},
       {"100 - IM", "100 - GM", "300 - -"}},
  };
  // out.pgn is overwritten by each run, so each case reads only its own output.
  for (const settings_case& c : cases) {
    settings(c.bytes);
    const run_result r = run("borvin-host", "tag-all " + in + " -o " + dir.path("out.pgn") +
                                                " --ambiguous skip --at-date");
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<std::string> tags = white_tags(dir.path("out.pgn"));
    for (size_t i = 0; i < c.games.size(); ++i)
      EXPECT_EQ(tags.at(c.games[i]), c.expected[i]) << c.what << ", game " << c.games[i] + 1;
  }
}

TEST_F(AtDateRun, OneGamesTagsAndAMissingHistory) {
  settings(std::string("\1\0\1\0\0\0\0\0\0", 9));
  const std::string in = games();
  // Index 8 is the ninth game of games(), dated 2019.03.05, so it gets March's 2450 GM and the
  // WhiteFIDE tag. Index 0 keeps only its original identifier.
  const run_result r =
      run("borvin-host", "tag " + in + " --game 8 --white --at-date -o " + dir.path("one.pgn"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(white_tags(dir.path("one.pgn")).at(8), "100 2450 GM");
  EXPECT_EQ(white_tags(dir.path("one.pgn")).at(0), "100 - -");  // the other games untouched
  EXPECT_NE(r.out.find("sides from the month in force: 1"), std::string::npos) << r.out;

  // Removing the file that history add left under the home makes --at-date fail on the next run.
  std::filesystem::remove(home + "/plugins/history.dat");
  const run_result none = run("borvin-host", "tag-all " + in + " -o " + dir.path("none.pgn") +
                                                 " --ambiguous skip --at-date");
  // Exit code 1 comes with the message naming history.dat, and no output file is written.
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.out.find("history.dat: no rating history; build one with fidelist history add"),
            std::string::npos)
      << none.out;
  EXPECT_FALSE(std::filesystem::exists(dir.path("none.pgn")));
}

}  // namespace
