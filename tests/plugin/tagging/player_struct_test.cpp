// Reading a game side's player tags and writing a list player into a game.
#include "tagging/player_struct.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "support/bound_host.h"
#include "support/fake_host.h"
#include "support/list_state.h"
#include "support/players.h"
#include "tagging/plsettings.h"

namespace {

using tags = std::vector<std::pair<std::string, std::string>>;
using calls = std::vector<std::string>;

// Federation indexes are looked up once by their codes, so expected records hold the same numbers
// the reader stores for "NOR" and "GER".
const uint8_t NOR = static_cast<uint8_t>(federation_index("NOR"));
const uint8_t GER = static_cast<uint8_t>(federation_index("GER"));

// The fields of a record as one comparable value.
std::string fields(const tplay_info& i) {
  // Every field goes into one string, including the too-large flag. A failing EXPECT_EQ then
  // prints both whole records instead of stopping at one field.
  return i.name + " id=" + std::to_string(i.fide_id) + (i.fide_id_too_large ? "(too large)" : "") +
         " elo=" + std::to_string(i.elo) + " sex=" + std::to_string(i.sex) +
         " title=" + std::to_string(i.title) + " fed=" + std::to_string(i.federation);
}

// Builds an expected record. too_large defaults to false because only the overflow cases expect it
// set.
tplay_info info(std::string name, int32_t id, uint16_t elo, uint8_t sex, uint8_t title, uint8_t fed,
                bool too_large = false) {
  tplay_info i;
  i.name = std::move(name);
  i.fide_id = id;
  i.elo = elo;
  i.sex = sex;
  i.title = title;
  i.federation = fed;
  i.fide_id_too_large = too_large;
  return i;
}

// The fixture's fake host records each set-tag call. The helpers below turn those calls and the
// global added_* flags into values that are easy to compare.
class PlayerTagsTest : public bound_host_test {
 protected:
  // The host calls made since the last look, as "Tag=value".
  calls take_calls() {
    calls out;
    for (const auto& c : fake.set_tag_calls) out.push_back(c.tag + "=" + c.value);
    // Clearing after each look means every check sees only the calls made by the write just before
    // it.
    fake.set_tag_calls.clear();
    return out;
  }
  // Gives one letter per added_* flag, in the order I, T, E, S, C, with '-' for an unset flag. For
  // example, only the FIDE id added gives "I----".
  std::string flags() {
    return std::string(added_fide_id ? "I" : "-") + (added_title ? "T" : "-") +
           (added_elo ? "E" : "-") + (added_sex ? "S" : "-") + (added_country ? "C" : "-");
  }
};

TEST_F(PlayerTagsTest, ReadsTheSidesTagsByTheirRules) {
  struct read_case {
    const char* what;
    tags extra;
    tplay_info white;
  };
  // Each case is a game "W" against "B" plus the listed tags. A tagless side reads as sex 2, title
  // 6 and zeros, and rejected tags leave those values. Worked numbers: Elo 70000 keeps its low 16
  // bits, 70000 − 65536 = 4464. 2147483647 is the largest int32 and is kept. One more than that
  // sets fide_id_too_large and leaves the id 0. Whichever FIDE tag comes last decides between a
  // valid id and the too-large flag.
  const read_case cases[] = {
      {"roster only", {}, info("W", 0, 0, 2, 6, 0)},
      {"all five, any order, Black's ignored",
       {{"BlackElo", "2100"},
        {"WhiteCountry", "NOR"},
        {"WhiteSex", "F"},
        {"WhiteElo", "2500"},
        {"BlackFIDE", "99"},
        {"WhiteTitle", "WGM"},
        {"WhiteFIDE", "1503014"}},
       info("W", 1503014, 2500, 1, 3, NOR)},
      {"unparseable or zero Elo",
       {{"WhiteElo", "0"}, {"WhiteElo", "2500 "}, {"WhiteElo", "?"}},
       info("W", 0, 0, 2, 6, 0)},
      {"Elo keeps its low 16 bits", {{"WhiteElo", "70000"}}, info("W", 0, 4464, 2, 6, 0)},
      {"later tags override earlier ones",
       {{"WhiteElo", "2400"}, {"WhiteTitle", "IM"}, {"WhiteElo", "2450"}, {"WhiteTitle", "GM"}},
       info("W", 0, 2450, 2, 0, 0)},
      {"unrecognised values leave the field",
       {{"WhiteSex", "M"},
        {"WhiteSex", "m"},
        {"WhiteTitle", "CM"},
        {"WhiteTitle", "gm"},
        {"WhiteFIDE", "12a"},
        {"WhiteFIDE", "-5"},
        {"WhiteFIDE", "0"}},
       info("W", 0, 0, 0, 6, 0)},
      {"tag names are case-sensitive",
       {{"whiteElo", "2500"}, {"WHITESEX", "M"}, {"WhiteELO", "2500"}},
       info("W", 0, 0, 2, 6, 0)},
      {"unknown country code or another length",
       {{"WhiteCountry", "XYZ"}, {"WhiteCountry", "NORW"}, {"WhiteCountry", "NO"}},
       info("W", 0, 0, 2, 6, 0)},
      {"a known country further on still counts",
       {{"WhiteCountry", "NOR"}, {"WhiteCountry", "XYZ"}, {"WhiteCountry", "GER"}},
       info("W", 0, 0, 2, 6, GER)},
      {"largest identifier", {{"WhiteFIDE", "2147483647"}}, info("W", 2147483647, 0, 2, 6, 0)},
      {"identifier too large", {{"WhiteFIDE", "2147483648"}}, info("W", 0, 0, 2, 6, 0, true)},
      {"far too large", {{"WhiteFIDE", "99999999999999999999"}}, info("W", 0, 0, 2, 6, 0, true)},
      {"a later identifier replaces one too large",
       {{"WhiteFIDE", "5000000000"}, {"WhiteFIDE", "42"}},
       info("W", 42, 0, 2, 6, 0)},
      {"one too large replaces an earlier identifier",
       {{"WhiteFIDE", "42"}, {"WhiteFIDE", "5000000000"}},
       info("W", 0, 0, 2, 6, 0, true)},
  };
  for (const auto& c : cases) {
    // The games are replaced for each case, so tags from the previous case cannot leak into this
    // one.
    fake.set_games({{"W", "B", c.extra}});
    tplay_info read = read_player_info(0, SIDE_WHITE);
    EXPECT_EQ(fields(read), fields(c.white)) << c.what;
  }
}

TEST_F(PlayerTagsTest, ReadsBlackFromTheRowOfASortedView) {
  // The second argument orders the view: position 0 shows row 2, position 1 shows row 1 and
  // position 2 shows row 0. current_game_row turns a view position into the table row that
  // read_player_info takes.
  fake.set_games({{"A", "B", {{"BlackElo", "1111"}}},
                  {"C", "D", {{"WhiteElo", "2222"}, {"BlackElo", "2333"}, {"BlackSex", "F"}}},
                  {"E", "F", {{"BlackElo", "3333"}}}},
                 {2, 1, 0});
  fake.current_game = 2;  // shows row 0
  EXPECT_EQ(fields(read_player_info(*current_game_row(), SIDE_BLACK)),
            fields(info("B", 0, 1111, 2, 6, 0)));
  // Position 1 maps to row 1, the middle game. Black there is "D" with 2333 and sex F, not White's
  // 2222, so the side chooses the tag prefix.
  fake.current_game = 1;
  EXPECT_EQ(fields(read_player_info(*current_game_row(), SIDE_BLACK)),
            fields(info("D", 0, 2333, 1, 6, 0)));
  // read_player_info takes a table row directly, so row 1 here reads the same game without going
  // through the view.
  EXPECT_EQ(fields(read_player_info(1, SIDE_WHITE)), fields(info("C", 0, 2222, 2, 6, 0)));
}

TEST_F(PlayerTagsTest, RowOutsideTheTableReadsAsTheEmptyRecord) {
  fake.set_games({{"A", "B", {{"WhiteElo", "2000"}}}});
  // -1 and 1 lie just outside a one-game table. Both read as an empty name with the tagless
  // defaults, and neither is an error.
  for (int32_t row : {-1, 1}) {
    EXPECT_EQ(fields(read_player_info(row, SIDE_WHITE)), fields(info("", 0, 0, 2, 6, 0))) << row;
  }
}

TEST_F(PlayerTagsTest, WritesInTheFixedOrderOnlyWhatIsMissing) {
  // Title and sex are off in the default settings, so they are switched on here to see all five
  // tags written.
  tplsettings.save_title = tplsettings.save_sex = true;
  tplsettings.rename_to_fide = true;
  // Entry 1 is the one written. Entry 0 sits in front so that the list position passed is not 0.
  fideitems = {make_player("Other, P", 1, 2000, 0, 6, 0),
               make_player("Carlsen, Magnus", 1503014, 2830, 0, 0, NOR)};
  // The game's "Carlsen" differs from the entry's name, so rename_to_fide produces a rename. Its
  // FIDE tag 7 differs from the entry's id.
  fake.set_games({{"Carlsen", "B", {{"WhiteFIDE", "7"}}}});
  tplay_info read = read_player_info(0, SIDE_WHITE);

  // Writes list entry 1 into White of row 0. The expected order is FIDE id, title, Elo, sex,
  // country, and the name last.
  write_fide_and_tags(read, 1, 0, SIDE_WHITE);
  // The game's FIDE tag is not consulted: it is replaced.
  EXPECT_EQ(take_calls(), (calls{"WhiteFIDE=1503014", "WhiteTitle=GM", "WhiteElo=2830",
                                 "WhiteSex=M", "WhiteCountry=NOR", "White=Carlsen, Magnus"}));
  EXPECT_EQ(flags(), "ITESC");
  EXPECT_EQ(fake.tag(0, "White"), "Carlsen, Magnus");
  EXPECT_EQ(fake.tag(0, "WhiteFIDE"), "1503014");

  // Written again from what the game now says: nothing is missing.
  write_fide_and_tags(read_player_info(0, SIDE_WHITE), 1, 0, SIDE_WHITE);
  EXPECT_EQ(take_calls(), (calls{"WhiteFIDE=1503014"}));
  EXPECT_EQ(flags(), "I----");
  // write_player_tags is the same write without the FIDE tag, so with nothing missing it makes no
  // call at all.
  write_player_tags(0, SIDE_WHITE, fideitems[1], read_player_info(0, SIDE_WHITE));
  EXPECT_EQ(take_calls(), calls{});
  EXPECT_EQ(flags(), "I----");  // write_player_tags leaves added_fide_id alone
}

TEST_F(PlayerTagsTest, SettingsDecideMissingAgainstDifferingValues) {
  // The game holds title IM, Elo 2500, sex F, federation GER; the entry
  // differs in every field.
  const tags held = {
      {"BlackTitle", "IM"}, {"BlackElo", "2500"}, {"BlackSex", "F"}, {"BlackCountry", "GER"}};
  // entry differs from the held tags in every field. equal holds the same values as the game.
  // empty holds Elo 0, sex 2, title 6 and federation 0, the values a tagless side reads as.
  const fideitem entry = make_player("Player, A", 5, 2600, 0, 0, NOR);
  const fideitem equal = make_player("Player, A", 5, 2500, 1, 1, GER);
  const fideitem empty = make_player("Player, A", 5, 0, 2, 6, 0);
  struct write_case {
    const char* what;
    tagging_settings settings;
    tags game;
    fideitem entry;
    calls expected;
  };
  // Starts from the defaults with save_title and save_sex switched on. This lets the cases vary
  // only the overwrite switches.
  auto with = [](auto change) {
    tagging_settings s;
    s.save_title = s.save_sex = true;
    change(s);
    return s;
  };
  auto none = [](tagging_settings&) {};
  auto overwrite_all = [](tagging_settings& s) {
    s.overwrite_title = s.overwrite_elo = s.overwrite_sex = s.overwrite_country = true;
  };
  // The cases trace one rule. A missing or unrecognised tag is written when its save switch is on.
  // A differing tag also needs its overwrite switch. Equal values, or an entry with no value,
  // write nothing. For example, "differing, overwrite Elo" writes only BlackElo=2600, and
  // "overwrite without save" writes nothing because all four save switches are then off.
  const write_case cases[] = {
      {"defaults write Elo and country only",
       tagging_settings{},
       {},
       entry,
       {"BlackElo=2600", "BlackCountry=NOR"}},
      {"all missing",
       with(none),
       {},
       entry,
       {"BlackTitle=GM", "BlackElo=2600", "BlackSex=M", "BlackCountry=NOR"}},
      {"differing, no overwrite", with(none), held, entry, {}},
      {"differing, overwrite title",
       with([](auto& s) { s.overwrite_title = true; }),
       held,
       entry,
       {"BlackTitle=GM"}},
      {"differing, overwrite Elo",
       with([](auto& s) { s.overwrite_elo = true; }),
       held,
       entry,
       {"BlackElo=2600"}},
      {"differing, overwrite sex",
       with([](auto& s) { s.overwrite_sex = true; }),
       held,
       entry,
       {"BlackSex=M"}},
      {"differing, overwrite country",
       with([](auto& s) { s.overwrite_country = true; }),
       held,
       entry,
       {"BlackCountry=NOR"}},
      {"overwrite without save",
       [] {
         // This case is built by hand rather than through `with`, because that helper would switch
         // save_title and save_sex on.
         tagging_settings s;
         s.save_elo = s.save_country = false;
         s.overwrite_title = s.overwrite_elo = s.overwrite_sex = s.overwrite_country = true;
         return s;
       }(),
       held,
       entry,
       {}},
      {"equal values, overwrite all", with(overwrite_all), held, equal, {}},
      {"entry without values", with(overwrite_all), held, empty, {}},
      {"entry without values, game empty", with(overwrite_all), {}, empty, {}},
      {"unrecognised values count as missing",
       with(none),
       {{"BlackTitle", "CM"}, {"BlackElo", "?"}, {"BlackSex", "m"}, {"BlackCountry", "XYZ"}},
       entry,
       {"BlackTitle=GM", "BlackElo=2600", "BlackSex=M", "BlackCountry=NOR"}},
      {"unrecognised title stays when the entry has none",
       with(none),
       {{"BlackTitle", "CM"}},
       empty,
       {}},
  };
  for (const auto& c : cases) {
    tplsettings = c.settings;
    // Black's name matches the entries' name, so none of these writes can include a rename call.
    fake.set_games({{"W", "Player, A", c.game}});
    // Earlier recorded calls are discarded so the comparison sees only the write below.
    take_calls();
    write_player_tags(0, SIDE_BLACK, c.entry, read_player_info(0, SIDE_BLACK));
    calls made = take_calls();
    EXPECT_EQ(made, c.expected) << c.what;
    // A flag for each tag written, and only then.
    std::string expected_flags = "-";
    for (const char* field : {"Title", "Elo", "Sex", "Country"}) {
      bool written = false;
      for (const auto& call : c.expected)
        written |= call.rfind(std::string("Black") + field, 0) == 0;
      expected_flags += written ? field[0] : '-';
    }
    // write_player_tags leaves added_fide_id unchanged, so it is cleared here to match the leading
    // '-'.
    added_fide_id = false;
    EXPECT_EQ(flags(), expected_flags) << c.what;
  }
}

TEST_F(PlayerTagsTest, RenamesOnlyWhenTheNamesDifferByteForByte) {
  const fideitem entry = make_player("Carlsen, Magnus", 1, 0, 2, 6, 0);
  struct rename_case {
    bool rename;
    std::string game_name;
    calls expected;
  };
  // Only a byte-exact match suppresses the rename. A missing space or a lower-case name still
  // counts as different, and rename_to_fide off writes nothing.
  const rename_case cases[] = {
      {true, "Carlsen,Magnus", {"Black=Carlsen, Magnus"}},
      {true, "carlsen, magnus", {"Black=Carlsen, Magnus"}},
      {true, "Carlsen, Magnus", {}},
      {false, "Carlsen,Magnus", {}},
  };
  for (const auto& c : cases) {
    tplsettings.rename_to_fide = c.rename;
    // The game has no tags, and the entry holds only empty values, so the rename is the only call
    // that can appear.
    fake.set_games({{"W", c.game_name}});
    take_calls();
    write_player_tags(0, SIDE_BLACK, entry, read_player_info(0, SIDE_BLACK));
    EXPECT_EQ(take_calls(), c.expected) << c.game_name << " rename " << c.rename;
    // substr(1) drops the FIDE-id letter, which write_player_tags does not set.
    EXPECT_EQ(flags().substr(1), "----");  // renaming sets no flag
  }
}

}  // namespace
