// The fidelist tool end to end: import the committed sample, look a player
// up, count, and fail clearly on a list that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playerlist/fidecodes.h"
#include "support/scratch_dir.h"

namespace {

// status is pclose's raw wait status, or -1 when the pipe could not be opened; out holds the
// program's standard output and error together.
struct run_result {
  int status;
  std::string out;
};

// The folder of the built programs.
std::string bin_dir() {
  return PI_BIN_DIR;
}

run_result run(const std::string& arguments) {
  // The trailing 2>&1 sends the tool's error messages into the same pipe, so a failing assertion
  // can print them. The arguments reach the shell unquoted.
  std::string command = bin_dir() + "/fidelist " + arguments + " 2>&1";
  run_result result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) result.out.append(chunk, n);
  // pclose gives a wait status rather than the exit code, so the tests only compare it with 0.
  result.status = pclose(pipe);
  return result;
}

TEST(FidelistTool, ImportsTheSampleAndLooksAPlayerUp) {
  scratch_dir home;
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  run_result imported = run("--home " + home.root.string() + " import " + sample);
  ASSERT_EQ(imported.status, 0) << imported.out;
  // The committed sample holds 3000 players, so a complete import reports that count.
  EXPECT_NE(imported.out.find("imported 3000 players"), std::string::npos) << imported.out;

  // A woman grandmaster of the sample, taken from its text.
  std::ifstream in(sample, std::ios::binary);
  std::string line, wanted;
  while (std::getline(in, line)) {
    // The sample has fixed columns: the title is at 84 to 86 and the rating at 113 to 116. A line
    // of 117 bytes or more has a rating field, and a non-space at 113 means the player is rated.
    if (line.size() >= 117 && line.compare(84, 3, "WGM") == 0 && line[113] != ' ') {
      wanted = line;
      break;
    }
  }
  ASSERT_FALSE(wanted.empty());
  // The identifier is the text before the first space. The name fills columns 15 to 75, and its
  // trailing spaces are trimmed below.
  const std::string id = wanted.substr(0, wanted.find(' '));
  std::string name = wanted.substr(15, 61);
  name.erase(name.find_last_not_of(' ') + 1);

  run_result found = run("--home " + home.root.string() + " lookup " + id);
  ASSERT_EQ(found.status, 0) << found.out;
  // Each line the lookup should print. The federation appears as its code followed by its row in
  // the federation table, and the birth year comes from columns 152 to 155.
  const std::vector<std::string> fields = {
      "fide_id: " + id,
      "name: " + name,
      "elo: " + wanted.substr(113, 4),
      "title: WGM",
      "sex: F",
      "federation: " + wanted.substr(76, 3) + " (" +
          std::to_string(federation_index(wanted.substr(76, 3))) + ")",
      "birth_year: " + wanted.substr(152, 4)};
  for (const std::string& field : fields) {
    // Each field is matched together with its newline, so that "elo: 250" cannot match inside
    // "elo: 2500".
    EXPECT_NE(found.out.find(field + "\n"), std::string::npos) << field << "\n" << found.out;
  }

  run_result missing = run("--home " + home.root.string() + " lookup 1");
  EXPECT_NE(missing.status, 0);

  run_result stats = run("--home " + home.root.string() + " stats");
  ASSERT_EQ(stats.status, 0) << stats.out;
  // rfind with position 0 returns 0 only when the output starts with the text.
  EXPECT_EQ(stats.out.rfind("players: 3000\nrated: ", 0), 0u) << stats.out;
}

TEST(FidelistTool, AnUnreadableListFailsAndKeepsPlayersDat) {
  scratch_dir home;
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  // The first import creates players.dat, which gives the failed import something to leave alone.
  ASSERT_EQ(run("--home " + home.root.string() + " import " + sample).status, 0);
  const auto before = read_host_file(home.path("plugins/players.dat"));

  run_result failed = run("--home " + home.root.string() + " import " + home.path("nothing.txt"));
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.out.find("nothing.txt"), std::string::npos) << failed.out;
  // The file is byte for byte the same, so the failed import neither truncated nor replaced it.
  EXPECT_EQ(read_host_file(home.path("plugins/players.dat")), before);
}

}  // namespace
