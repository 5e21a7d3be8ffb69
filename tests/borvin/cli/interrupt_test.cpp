// SIGINT and SIGTERM sent to real processes at several moments of their
// work: `fidelist import` of a large list and `borvin-host tag-all` of a
// large PGN file. Every file they replace is afterwards either exactly as it
// was or complete and new, never partial.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string program(const char* name) {
  return (fs::path(PI_BIN_DIR) / name).string();
}

// The benchmarks' generators (bench/), built apart from the programs.
std::string bench_program(const char* name) {
  return (fs::path(PI_BENCH_BIN_DIR) / name).string();
}

// Starts `args` (the program first) with standard input, output and error
// on /dev/null; its process id.
pid_t spawn(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0), dup2(null, 1), dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Runs `args` to its end; false when it does not exit with status 0.
// `seconds` gets how long it ran.
bool run(const std::vector<std::string>& args, double* seconds = nullptr) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = spawn(args);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  if (seconds)
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts `args`, sends `signal` after `delay` seconds and waits for the end.
void interrupt(const std::vector<std::string>& args, int signal, double delay) {
  pid_t pid = spawn(args);
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::duration<double>(delay));
  kill(pid, signal);
  waitpid(pid, nullptr, 0);
}

// The moments to interrupt a run that takes `seconds` uninterrupted: from
// its start to its last moments, where it writes.
std::vector<double> moments(double seconds) {
  std::vector<double> at;
  for (double share : {0.05, 0.3, 0.6, 0.8, 0.9, 0.95, 0.99}) at.push_back(seconds * share);
  return at;
}

class Interrupt : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("interrupt_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

TEST_F(Interrupt, AnImportLeavesPlayersDatOldOrCompleteAndNew) {
  ASSERT_TRUE(run({program("genlist"), "--players", "100000", "--seed", "7", path("list.txt")}));
  const std::string sample = std::string(PI_SOURCE_DIR) + "/examples/players_list_sample.txt";
  // The file before (the sample's players) and after (the big list's).
  ASSERT_TRUE(run({program("fidelist"), "--home", path("home"), "import", sample}));
  const std::string dat = path("home/plugins/players.dat");
  const std::string old_bytes = slurp(dat);
  double seconds = 0;
  ASSERT_TRUE(
      run({program("fidelist"), "--home", path("new"), "import", path("list.txt")}, &seconds));
  const std::string new_bytes = slurp(path("new/plugins/players.dat"));
  ASSERT_NE(old_bytes, new_bytes);

  int kept = 0, replaced = 0;
  for (int signal : {SIGINT, SIGTERM}) {
    for (double delay : moments(seconds)) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(delay) + " s");
      std::ofstream(dat, std::ios::binary | std::ios::trunc) << old_bytes;
      interrupt({program("fidelist"), "--home", path("home"), "import", path("list.txt")}, signal,
                delay);
      const std::string now = slurp(dat);
      EXPECT_TRUE(now == old_bytes || now == new_bytes) << now.size() << " bytes";
      (now == old_bytes ? kept : replaced) += 1;
    }
  }
  std::cout << "players.dat kept " << kept << " times, replaced " << replaced << " times\n";
}

// `text` without the tag lines the batch adds.
std::string without_player_tags(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    bool added = false;
    for (const char* side : {"[White", "[Black"})
      for (const char* tag : {"FIDE ", "Title ", "Elo ", "Sex ", "Country "})
        if (line.rfind(std::string(side) + tag, 0) == 0) added = true;
    if (!added) kept += line + "\n";
  }
  return kept;
}

TEST_F(Interrupt, TagAllLeavesThePgnOldOrCompletelyTagged) {
  if (!fs::exists(bench_program("genpgn")) || !fs::exists(bench_program("batchpgn")))
    GTEST_SKIP() << "genpgn and batchpgn (bench/) are not built";
  ASSERT_TRUE(run({program("genlist"), "--players", "20000", "--seed", "7", path("list.txt")}));
  ASSERT_TRUE(run({program("fidelist"), "--home", path("home"), "import", path("list.txt")}));
  ASSERT_TRUE(run({bench_program("genpgn"), path("raw.pgn"), "--games", "30000"}));
  ASSERT_TRUE(run({bench_program("batchpgn"), path("raw.pgn"), path("list.txt"), path("games.pgn"),
                   "--names", "8000"}));
  const std::string old_bytes = slurp(path("games.pgn"));
  const std::string plugin = program("player_info.so");
  auto tag_all = [&](const std::string& games) {
    return std::vector<std::string>{
        program("borvin-host"), "--home", path("home"), "--plugin", plugin, "tag-all", games,
        "--ambiguous",          "skip"};
  };
  // Uninterrupted, the batch tags many games.
  fs::copy_file(path("games.pgn"), path("whole.pgn"));
  double seconds = 0;
  ASSERT_TRUE(run(tag_all(path("whole.pgn")), &seconds));
  const std::string tagged = slurp(path("whole.pgn"));
  ASSERT_NE(tagged, old_bytes);
  const std::string untagged = without_player_tags(old_bytes);
  ASSERT_EQ(without_player_tags(tagged), untagged);

  int kept = 0, written = 0;
  for (int signal : {SIGINT, SIGTERM}) {
    for (double delay : moments(seconds)) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(delay) + " s");
      std::ofstream(path("games.pgn"), std::ios::binary | std::ios::trunc) << old_bytes;
      interrupt(tag_all(path("games.pgn")), signal, delay);
      const std::string now = slurp(path("games.pgn"));
      // The old bytes, or every game complete with tags added to some.
      if (now == old_bytes) {
        ++kept;
      } else {
        ++written;
        EXPECT_EQ(without_player_tags(now), untagged) << now.size() << " bytes";
      }
    }
  }
  std::cout << "the PGN kept " << kept << " times, written " << written << " times\n";
}

}  // namespace
