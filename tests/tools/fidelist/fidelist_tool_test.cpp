// The fidelist tool end to end: import the committed sample, look a player
// up, count, and fail clearly on a list that cannot be read.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "genlist.h"
#include "playerlist/fidecodes.h"
#include "support/scratch_dir.h"

namespace {

// The exit status as pclose returns it, together with the merged stdout and stderr of one run.
struct run_result {
  int status;
  std::string out;
};

// The folder of the built programs.
std::string bin_dir() {
  // PI_BIN_DIR comes from the build as a string literal, since the code returns it directly.
  return PI_BIN_DIR;
}

// Runs the built fidelist through the shell with stderr sent into the same pipe, so error messages
// are searchable in out.
run_result run(const std::string& arguments) {
  std::string command = bin_dir() + "/fidelist " + arguments + " 2>&1";
  run_result result{-1, {}};
  FILE* pipe = popen(command.c_str(), "r");
  // If popen fails, status stays -1, which the tests read as a failure.
  if (!pipe) return result;
  char chunk[4096];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) result.out.append(chunk, n);
  // pclose gives the shell's wait status, which is zero only when fidelist exits with 0. That is
  // why the tests compare only against 0.
  result.status = pclose(pipe);
  return result;
}

TEST(FidelistTool, ImportsTheSampleAndLooksAPlayerUp) {
  scratch_dir home;
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  run_result imported = run("--home " + home.root.string() + " import " + sample);
  ASSERT_EQ(imported.status, 0) << imported.out;
  // The sample holds 3000 players, and the tool reports that count on import.
  EXPECT_NE(imported.out.find("imported 3000 players"), std::string::npos) << imported.out;

  // A woman grandmaster of the sample, taken from its text.
  std::ifstream in(sample, std::ios::binary);
  std::string line, wanted;
  while (std::getline(in, line)) {
    // Takes the first line at least 117 characters long whose columns 84..86 read WGM and whose
    // column 113 is not blank, so the player has a rating to compare.
    if (line.size() >= 117 && line.compare(84, 3, "WGM") == 0 && line[113] != ' ') {
      wanted = line;
      break;
    }
  }
  ASSERT_FALSE(wanted.empty());
  // The identifier runs up to the first space, and the name is columns 15..75 with trailing blanks
  // cut.
  const std::string id = wanted.substr(0, wanted.find(' '));
  std::string name = wanted.substr(15, 61);
  name.erase(name.find_last_not_of(' ') + 1);

  run_result found = run("--home " + home.root.string() + " lookup " + id);
  ASSERT_EQ(found.status, 0) << found.out;
  // Each field must appear as a complete line ending in a newline. The federation appears as its
  // code and its index from federation_index.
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
    EXPECT_NE(found.out.find(field + "\n"), std::string::npos) << field << "\n" << found.out;
  }

  // The test expects a lookup of the identifier 1 to fail with a non-zero status.
  run_result missing = run("--home " + home.root.string() + " lookup 1");
  EXPECT_NE(missing.status, 0);

  run_result stats = run("--home " + home.root.string() + " stats");
  ASSERT_EQ(stats.status, 0) << stats.out;
  // rfind at position 0 checks a prefix, so the stats output must begin with the player count.
  EXPECT_EQ(stats.out.rfind("players: 3000\nrated: ", 0), 0u) << stats.out;
}

TEST(FidelistTool, AnUnreadableListFailsAndKeepsPlayersDat) {
  scratch_dir home;
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  ASSERT_EQ(run("--home " + home.root.string() + " import " + sample).status, 0);
  const auto before = read_host_file(home.path("plugins/players.dat"));

  // Importing a file that does not exist must fail, name the file in the message, and leave
  // players.dat byte-identical to the snapshot taken before.
  run_result failed = run("--home " + home.root.string() + " import " + home.path("nothing.txt"));
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.out.find("nothing.txt"), std::string::npos) << failed.out;
  EXPECT_EQ(read_host_file(home.path("plugins/players.dat")), before);
}

// A generated rating list of `players` players at `path`.
void write_list(const std::string& path, int32_t players, uint64_t seed) {
  std::ofstream out(path, std::ios::binary);
  generate_rating_list(out, genlist_options{players, seed, false});
}

TEST(FidelistTool, TwoImportsAtOnceLeaveOneCompleteList) {
  scratch_dir dir;
  const std::string list_a = dir.path("players_list_a.txt"),
                    list_b = dir.path("players_list_b.txt");
  write_list(list_a, 20000, 1);
  write_list(list_b, 30000, 2);
  // What each import alone writes.
  std::vector<std::vector<uint8_t>> alone;
  // Each list gets its own home, alone0 and alone1, named from alone.size() before the push. This
  // records the players.dat that each import writes on its own.
  for (const std::string& list : {list_a, list_b}) {
    const std::string home = dir.path("alone" + std::to_string(alone.size()));
    ASSERT_EQ(run("--home " + home + " import " + list).status, 0);
    alone.push_back(read_host_file(home + "/plugins/players.dat"));
  }
  // Both concurrent imports share this one home, so they write the same players.dat.
  const std::string fidelist = bin_dir() + "/fidelist --home " + dir.path("home") + " import ";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Both processes run at once; each writes its exit status to a file.
    const std::string both = "(" + fidelist + list_a + " >/dev/null 2>&1; echo $? >" +
                             dir.path("status_a") + ") & (" + fidelist + list_b +
                             " >/dev/null 2>&1; echo $? >" + dir.path("status_b") + ") & wait";
    // std::system only reports the status of the shell, and the closing wait returns 0. Each
    // import's own exit code is therefore echoed into its own status file.
    ASSERT_EQ(std::system(both.c_str()), 0);
    for (const char* status : {"status_a", "status_b"}) {
      std::ifstream in(dir.path(status));
      // If a status file is missing or empty, code stays -1 and the check fails.
      int code = -1;
      in >> code;
      EXPECT_EQ(code, 0) << status;
    }
    const auto written = read_host_file(dir.path("home/plugins/players.dat"));
    // The result must equal one import's output exactly, not a mixture of both. This is checked
    // over four rounds.
    EXPECT_TRUE(written == alone[0] || written == alone[1]) << written.size() << " bytes";
  }
}

TEST(FidelistTool, ImportRefusesAFileWithoutTheListHeaderUnlessForced) {
  scratch_dir home;
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  ASSERT_EQ(run("--home " + home.root.string() + " import " + sample).status, 0);
  const auto before = read_host_file(home.path("plugins/players.dat"));

  // Binary bytes, and a list whose header line is missing.
  std::vector<uint8_t> garbage;
  // A fixed byte pattern derived from i, so the garbage file is the same on every run.
  for (int i = 0; i < 200000; ++i) garbage.push_back(static_cast<uint8_t>(i * 7919 >> 3));
  write_host_file(home.path("garbage.txt"), garbage);
  std::ifstream in(sample, std::ios::binary);
  std::string line, headless;
  // The first line is read and discarded, so headless.txt is the sample without its header.
  std::getline(in, line);
  while (std::getline(in, line)) headless += line + "\n";
  std::ofstream(home.path("headless.txt"), std::ios::binary) << headless;

  for (const char* name : {"garbage.txt", "headless.txt"}) {
    SCOPED_TRACE(name);
    run_result refused = run("--home " + home.root.string() + " import " + home.path(name));
    EXPECT_NE(refused.status, 0);
    // Each refusal names the file and points to --force, and players.dat stays unchanged.
    EXPECT_NE(refused.out.find(home.path(name)), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("--force"), std::string::npos) << refused.out;
    EXPECT_EQ(read_host_file(home.path("plugins/players.dat")), before);
  }
  // Forced, the headless list loses its first line as the header.
  run_result forced =
      run("--home " + home.root.string() + " import --force " + home.path("headless.txt"));
  EXPECT_EQ(forced.status, 0) << forced.out;
  // Forced, the first data line is taken as the header, so one of the 3000 players is lost.
  EXPECT_NE(forced.out.find("imported 2999 players"), std::string::npos) << forced.out;
}

TEST(FidelistTool, AListWithoutPlayersFailsNamingItAndKeepsPlayersDat) {
  scratch_dir home;
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  ASSERT_EQ(run("--home " + home.root.string() + " import " + sample).status, 0);
  const auto before = read_host_file(home.path("plugins/players.dat"));
  // A file holding only the generator's header line and a CRLF.
  std::ofstream(home.path("header_only.txt"), std::ios::binary) << GENLIST_HEADER << "\r\n";
  run_result r = run("--home " + home.root.string() + " import " + home.path("header_only.txt"));
  EXPECT_NE(r.status, 0);
  // The message must be the tool's text for a list with no players, and it must also name the
  // file.
  EXPECT_NE(r.out.find("нет ни одного игрока"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("header_only.txt"), std::string::npos) << r.out;
  EXPECT_EQ(read_host_file(home.path("plugins/players.dat")), before);
}

TEST(FidelistTool, AHomeFolderNamedWithLettersOutsideTheAnsiCodePage) {
  scratch_dir dir;
  // A home path with non-ASCII letters; the command line puts it in single quotes for the shell.
  const std::string home = dir.path("j\u00fcrgen-\u00f8-\u6587");
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  run_result imported = run("--home '" + home + "' import " + sample);
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_TRUE(std::filesystem::is_regular_file(home + "/plugins/players.dat"));
  run_result stats = run("--home '" + home + "' stats");
  EXPECT_EQ(stats.out.rfind("players: 3000\n", 0), 0u) << stats.out;
}

TEST(FidelistTool, SearchLimitIsBounded) {
  scratch_dir home;
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  ASSERT_EQ(run("--home " + home.root.string() + " import " + sample).status, 0);
  // A limit of 2147483647 must be refused with a message naming --limit.
  run_result huge = run("--home " + home.root.string() + " search --extended --limit 2147483647 a");
  EXPECT_NE(huge.status, 0);
  EXPECT_NE(huge.out.find("--limit"), std::string::npos) << huge.out;
  // A limit of 1000 is accepted.
  run_result most = run("--home " + home.root.string() + " search --extended --limit 1000 Ivanov");
  EXPECT_EQ(most.status, 0) << most.out;
}

}  // namespace
