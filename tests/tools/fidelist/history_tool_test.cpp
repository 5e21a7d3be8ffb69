// fidelist history end to end: monthly lists as text and zip and the
// combined list with --month make history.dat; the months and one player's
// series are printed; a list that is refused leaves the file as it was.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "support/scratch_dir.h"

namespace {

struct run_result {
  int status;
  std::string out;
};

// Same as run in the fidelist tool test: merged output, pclose status, and -1 if popen fails.
run_result fidelist(const std::string& arguments) {
  const std::string command = std::string(PI_BIN_DIR) + "/fidelist " + arguments + " 2>&1";
  run_result result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) result.out.append(chunk, n);
  result.status = pclose(pipe);
  return result;
}

// MMMYY stands for the monthly rating column; list_of replaces it with a month such as MAR19.
const std::string MONTHLY =
    "ID Number      Name                                                         Fed Sex Tit  WTit "
    "OTit           FOA MMMYY Gms  K   B-day Flag";
const std::string COMBINED =
    "ID Number      Name                                                         Fed Sex Tit  WTit "
    "OTit           FOA SRtng SGm SK RRtng RGm Rk BRtng BGm BK B-day Flag";

// A list of `header`'s layout with players (identifier, rating, title) under
// the rating column `rating`.
std::string list_of(std::string header, const std::string& rating,
                    const std::vector<std::tuple<std::string, std::string, std::string>>& players) {
  // Only MONTHLY has MMMYY. For COMBINED, rating must name an existing column such as SRtng,
  // because find of a missing column would return npos.
  const size_t mmm = header.find("MMMYY");
  if (mmm != std::string::npos) header.replace(mmm, 5, rating);
  std::string text = header + "\n";
  for (const auto& [id, elo, title] : players) {
    // Every player line is as wide as the header. The identifier goes at column 0, a fixed name at
    // 15, and the rating and title under the first characters of their column headings. An empty
    // rating or title leaves the column blank.
    std::string line(header.size(), ' ');
    line.replace(0, id.size(), id);
    line.replace(15, 9, "Some, One");
    // The first match of "Tit " is the Tit heading, because it comes before WTit.
    line.replace(header.find(rating), elo.size(), elo);
    line.replace(header.find("Tit "), title.size(), title);
    text += line + "\n";
  }
  return text;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A failing ASSERT returns from this void helper. The caller then goes on and fails at the later
// checks.
void write_zip(const std::string& path, const std::string& member, const std::string& text) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(z, nullptr);
  // With freep 0, libzip does not free text's buffer. text must stay alive until zip_close writes
  // the archive, which the reference parameter ensures.
  zip_source_t* src = zip_source_buffer(z, text.data(), text.size(), 0);
  ASSERT_GE(zip_file_add(z, member.c_str(), src, 0), 0);
  ASSERT_EQ(zip_close(z), 0);
}

// One add takes all three files out of month order. --month dates the combined list, and the
// history prints months in ascending order.
TEST(HistoryTool, ListsOfEveryKindMakeTheHistoryItPrints) {
  scratch_dir dir;
  const std::string home = "--home " + dir.path("home") + " ";
  write_text(dir.path("standard_mar19frl.txt"),
             list_of(MONTHLY, "MAR19", {{"10", "2400", "IM"}, {"20", "2100", ""}}));
  write_zip(dir.path("standard_jan19frl.zip"), "standard_jan19frl.txt",
            list_of(MONTHLY, "JAN19", {{"10", "2380", "FM"}}));
  write_text(dir.path("players_list_foa.txt"),
             list_of(COMBINED, "SRtng", {{"10", "2410", "IM"}, {"30", "", "WGM"}}));

  run_result added =
      fidelist(home + "history add --month 2019-05 " + dir.path("standard_mar19frl.txt") + " " +
               dir.path("players_list_foa.txt") + " " + dir.path("standard_jan19frl.zip"));
  ASSERT_EQ(added.status, 0) << added.out;
  // Each month's count is its number of players: January has 1, March 2 and May 2.
  EXPECT_EQ(fidelist(home + "history").out, "2019-01 1\n2019-03 2\n2019-05 2\n");
  EXPECT_EQ(fidelist(home + "history 10").out,
            "2019-01 2380 FM\n2019-03 2400 IM\n2019-05 2410 IM\n");
  EXPECT_EQ(fidelist(home + "history 30").out,
            "2019-01 not listed\n2019-03 not listed\n2019-05 - WGM\n");
  // An identifier found in no month makes the command fail.
  EXPECT_NE(fidelist(home + "history 99").status, 0);

  // March again, corrected; and a list whose column and name disagree,
  // refused before anything is written.
  const std::vector<uint8_t> before = read_host_file(dir.path("home/plugins/history.dat"));
  // The file name says April but the column says MAR19. The whole add is refused, even the valid
  // March file given with it.
  write_text(dir.path("standard_apr19frl.txt"), list_of(MONTHLY, "MAR19", {{"10", "1", ""}}));
  run_result refused = fidelist(home + "history add " + dir.path("standard_mar19frl.txt") + " " +
                                dir.path("standard_apr19frl.txt"));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.out.find(dir.path("standard_apr19frl.txt") +
                             ": the rating column MAR19 says 2019-03, the file name 2019-04"),
            std::string::npos)
      << refused.out;
  EXPECT_EQ(read_host_file(dir.path("home/plugins/history.dat")), before);

  // Adding March again replaces the whole month, so player 10, absent from the new March list,
  // shows as not listed.
  write_text(dir.path("standard_mar19frl.txt"), list_of(MONTHLY, "MAR19", {{"20", "2150", ""}}));
  run_result replaced = fidelist(home + "history add " + dir.path("standard_mar19frl.txt"));
  ASSERT_EQ(replaced.status, 0) << replaced.out;
  EXPECT_NE(replaced.out.find("replaces the month held"), std::string::npos) << replaced.out;
  EXPECT_EQ(fidelist(home + "history 10").out,
            "2019-01 2380 FM\n2019-03 not listed\n2019-05 2410 IM\n");
}

}  // namespace
