// The rating list generator: the committed sample is its output, and what it
// writes imports the way FIDE's own list does.
#include "genlist.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "playerlist/fidecodes.h"
#include "playerlist/ratinglist.h"
#include "support/scratch_dir.h"
#include "support/list_state.h"

namespace {

// Also checks that the summary's player count and byte count match what was written to the stream.
std::string generate(int32_t players, uint64_t seed, bool crlf) {
  std::ostringstream out;
  genlist_summary sum = generate_rating_list(out, {players, seed, crlf});
  EXPECT_EQ(sum.players, players);
  EXPECT_EQ(sum.bytes, static_cast<int64_t>(out.str().size()));
  return out.str();
}

// The committed sample must match the output for seed 2026 and 3000 players byte for byte, and a
// different seed must give different output.
TEST(Genlist, TheCommittedSampleIsSeed2026With3000Players) {
  std::ifstream in(std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt",
                   std::ios::binary);
  std::string sample{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(sample == generate(3000, 2026, false))
      << "regenerate with: genlist --players 3000 --seed 2026 examples/players_list_sample.txt";
  EXPECT_NE(generate(300, 2026, false), generate(300, 2027, false));
}

TEST(Genlist, ImportsAsTheRealListWould) {
  player_list_scope scope;
  scratch_dir dir;
  const int32_t players = 20000;
  const std::string lf = generate(players, 5, false);
  const std::string crlf = generate(players, 5, true);

  // Lines are 162 characters, short ones only among the lines to skip.
  std::istringstream lines(crlf);
  std::string line;
  // The first line is the header followed by a CR.
  std::getline(lines, line);
  EXPECT_EQ(line, std::string(GENLIST_HEADER) + "\r");
  int64_t full_lines = 0;
  std::set<std::string> titles;
  while (std::getline(lines, line)) {
    ASSERT_EQ(line.back(), '\r');
    // A full line is GENLIST_LINE_WIDTH characters plus its CR. Titles are read from columns
    // 84..86.
    if (line.size() == GENLIST_LINE_WIDTH + 1) {
      ++full_lines;
      titles.insert(line.substr(84, 3));
    }
  }
  // At least one full line per player, since shorter lines occur only among the lines the reader
  // skips.
  EXPECT_GE(full_lines, players);
  for (const char* t : {"GM ", "IM ", "FM ", "CM ", "WGM", "WIM", "WFM", "WCM", "   "}) {
    EXPECT_TRUE(titles.count(t)) << t;
  }

  std::vector<fideitem> from_lf;
  // The same seed is written with LF and then with CRLF ends. Both must read to the same player
  // count, names and birth years.
  for (const std::string* text : {&lf, &crlf}) {
    write_host_file(dir.path("list.txt"), std::vector<uint8_t>(text->begin(), text->end()));
    // read_rating_list takes a Windows-form path, so the host path is converted first.
    read_rating_list(winapi_to_windows_path(dir.path("list.txt")));
    ASSERT_EQ(fideitems.size(), static_cast<size_t>(players));
    if (text == &lf) from_lf = fideitems;
  }
  for (size_t i = 0; i < fideitems.size(); ++i) {
    ASSERT_EQ(fideitems[i].name, from_lf[i].name);
    ASSERT_EQ(fideitems[i].birth_year, from_lf[i].birth_year);
  }

  std::set<int> federations;
  int unrated = 0, women = 0, no_sex = 0, one_word = 0, particles = 0, non_ascii = 0;
  std::set<std::string> surnames;
  for (const fideitem& p : fideitems) {
    federations.insert(p.federation);
    unrated += p.elo == 0;
    women += p.sex == 1;
    no_sex += p.sex == 2;
    size_t comma = p.name.find(", ");
    one_word += comma == std::string::npos;
    surnames.insert(p.name.substr(0, comma));
    particles += p.name.rfind("Van der ", 0) == 0 || p.name.rfind("De la ", 0) == 0 ||
                 p.name.rfind("Al ", 0) == 0 || p.name.rfind("Al-", 0) == 0;
    for (char c : p.name) {
      if (static_cast<unsigned char>(c) >= 0x80) {
        ++non_ascii;
        break;
      }
    }
  }
  // Every row of the table but the second IVB, and codes the table lacks.
  EXPECT_EQ(federations.size(), static_cast<size_t>(FIDECODES_COUNT));  // 207 rows and 0
  EXPECT_TRUE(federations.count(0));
  EXPECT_FALSE(federations.count(198));
  // The thresholds require a real spread: over a third unrated, over a twentieth women, and at
  // least one player with sex not given, a one-word name, a particle and a non-ASCII byte.
  EXPECT_GT(unrated, players / 3);
  EXPECT_GT(women, players / 20);
  EXPECT_GT(no_sex, 0);
  EXPECT_GT(one_word, 0);
  EXPECT_GT(particles, 0);
  EXPECT_GT(non_ascii, 0);
  // Many players share a surname.
  EXPECT_LT(surnames.size(), static_cast<size_t>(players / 2));
}

}  // namespace
