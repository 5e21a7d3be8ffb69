// borvin-host tag-all with the real plug-in on the sample games as users
// get them: compressed by the system's own gzip, bzip2, xz, zstd and zip,
// a weekly-style archive of several members, standard input and output,
// and packed files that are damaged or hostile. Every output is unpacked
// and compared byte for byte with the run on the plain file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <zip.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct run_result {
  int code = -1;
  std::string err;
};

class Packed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("packed_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    // One host folder with the sample list, and the plain run every case is compared with.
    std::string import =
        q(fs::path(PI_BIN_DIR) / "fidelist") + " --home " + q(dir_ / "home") + " import " +
        q(fs::path(PI_SOURCE_DIR) / "examples" / "players_list_sample.txt") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(import.c_str()), 0);
    fs::copy_file(fs::path(PI_SOURCE_DIR) / "examples" / "games.pgn", dir_ / "games.pgn");
    run_result plain = run("games.pgn -o plain.pgn");
    ASSERT_EQ(plain.code, 0) << plain.err;
    tagged_ = slurp(dir_ / "plain.pgn");
    ASSERT_NE(tagged_, slurp(dir_ / "games.pgn"));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string q(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
  }
  // Runs a shell command in the test folder; its exit status.
  static int sh(const std::string& command) {
    int status = std::system(("cd " + q(dir_) + " && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs `borvin-host tag-all ARGS --ambiguous first REDIRECT` in the test
  // folder, with TMPDIR its tmp/ and stderr kept.
  static run_result run(const std::string& args, const std::string& redirect = ">out.txt") {
    run_result r;
    r.code = sh("TMPDIR=tmp " + q(fs::path(PI_BIN_DIR) / "borvin-host") + " --home home tag-all " +
                args + " --ambiguous first " + redirect + " 2>err.txt");
    r.err = slurp(dir_ / "err.txt");
    return r;
  }
  // A zip archive written with libzip, for names the zip tool will not write.
  static void make_zip(const fs::path& path,
                       const std::vector<std::pair<std::string, std::string>>& members) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, text] : members) {
      zip_source_t* s = zip_source_buffer(z, text.data(), text.size(), 0);
      ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
  }

  static inline fs::path dir_;
  static inline std::string tagged_;  // the plain run's output
};

// Each format, made by its own tool: the input written back packed the same
// way, or to an output packed by its name; unpacked, the games are those of
// the plain run.
TEST_F(Packed, EachFormatGivesThePlainRunsGamesByteForByte) {
  struct Case {
    const char* pack;    // makes IN from games.pgn
    const char* in;      // the input given
    const char* output;  // -o; empty: written back into IN
    const char* unpack;  // prints the games written
  };
  const Case cases[] = {
      {"gzip -c games.pgn >g.pgn.gz", "g.pgn.gz", "", "gzip -dc g.pgn.gz"},
      {"bzip2 -c games.pgn >g.pgn.bz2", "g.pgn.bz2", "", "bzip2 -dc g.pgn.bz2"},
      {"xz -c games.pgn >g.pgn.xz", "g.pgn.xz", "", "xz -dc g.pgn.xz"},
      {"zstd -q -c games.pgn >g.pgn.zst", "g.pgn.zst", "", "zstd -dc g.pgn.zst"},
      {"zip -q g.zip games.pgn", "g.zip", "", "unzip -p g.zip games.pgn"},
      // Recognised by the content, whatever the name says.
      {"zstd -q -c games.pgn >named.pgn", "named.pgn", "", "zstd -dc named.pgn"},
      // Packed by the output's name, from a plain and from a packed input.
      {"cp games.pgn c.pgn", "c.pgn", "out.pgn.xz", "xz -dc out.pgn.xz"},
      {"gzip -c games.pgn >d.pgn.gz", "d.pgn.gz", "out.pgn.zst", "zstd -dc out.pgn.zst"},
      {"bzip2 -c games.pgn >e.pgn.bz2", "e.pgn.bz2", "out.pgn", "cat out.pgn"},
      {"cp games.pgn week.pgn", "week.pgn", "out.zip", "unzip -p out.zip week.pgn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack);
    ASSERT_EQ(sh(c.pack), 0);
    std::string input_before = slurp(dir_ / c.in);
    std::string args = c.in;
    if (*c.output) args += std::string(" -o ") + c.output;
    run_result r = run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(sh(std::string(c.unpack) + " >unpacked.pgn"), 0);
    EXPECT_EQ(slurp(dir_ / "unpacked.pgn"), tagged_);
    if (*c.output) {
      EXPECT_EQ(slurp(dir_ / c.in), input_before);
    }
  }
  // The script's open reads a packed file too; save writes it back packed.
  ASSERT_EQ(sh("xz -c plain.pgn >s.pgn.xz && printf 'open s.pgn.xz\\nsave\\n' >s.script"), 0);
  ASSERT_EQ(sh(q(fs::path(PI_BIN_DIR) / "borvin-host") +
               " --home home script s.script >/dev/null 2>&1 && xz -dc s.pgn.xz >unpacked.pgn"),
            0);
  EXPECT_EQ(slurp(dir_ / "unpacked.pgn"), tagged_);
}

// A weekly archive: two PGN members with a text member between them. The
// games of both are tagged in member order; the text is named, skipped and
// kept unchanged.
TEST_F(Packed, AnArchiveOfSeveralMembersKeepsThemAll) {
  ASSERT_EQ(sh("csplit -s -f part games.pgn '/Club Championship/' && mv part00 a.pgn && "
               "mv part01 b.pgn && printf 'read me\\n' >notes.txt && "
               "zip -q week.zip a.pgn notes.txt b.pgn"),
            0);
  ASSERT_NE(slurp(dir_ / "b.pgn"), "");
  run_result r = run("week.zip");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("week.zip: member \"notes.txt\" is not PGN"), std::string::npos) << r.err;
  ASSERT_EQ(sh("unzip -Z1 week.zip >names.txt && unzip -p week.zip a.pgn b.pgn >unpacked.pgn && "
               "unzip -p week.zip notes.txt >notes.out"),
            0);
  EXPECT_EQ(slurp(dir_ / "names.txt"), "a.pgn\nnotes.txt\nb.pgn\n");
  EXPECT_EQ(slurp(dir_ / "unpacked.pgn"), tagged_);
  EXPECT_EQ(slurp(dir_ / "notes.out"), "read me\n");
}

// Standard input, packed or not, to standard output (which then holds only
// the games) or to a file; the kept copy of the input leaves nothing behind.
TEST_F(Packed, StandardInputAndOutput) {
  ASSERT_EQ(sh("zstd -q -c games.pgn >in.pgn.zst"), 0);
  struct Case {
    const char* args;
    const char* redirect;
    const char* result;
  };
  const Case cases[] = {
      {"- -o -", "<in.pgn.zst >out.txt", "out.txt"},
      {"-", "<games.pgn >out.txt", "out.txt"},
      {"- -o piped.pgn", "<in.pgn.zst >out.txt", "piped.pgn"},
      {"in.pgn.zst -o -", "| cat >out.txt", "out.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    run_result r = run(c.args, c.redirect);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(dir_ / c.result), tagged_);
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  }
  EXPECT_NE(run("- -o -", "<in.pgn.zst >out.txt").err.find("tag-all: -"), std::string::npos);
}

// Damaged and hostile input: a clear error, exit status 1, the input as it
// was and no output.
TEST_F(Packed, BadInputIsRefusedAndChangesNothing) {
  ASSERT_EQ(sh("gzip -c games.pgn >t.pgn.gz && head -c 1000 t.pgn.gz >cut.pgn.gz && "
               "zstd -q -c games.pgn >bad.pgn.zst && printf 'XXXX' | "
               "dd of=bad.pgn.zst bs=1 seek=40 conv=notrunc 2>/dev/null && "
               "printf 'x\\n' >readme.txt && zip -q none.zip readme.txt && "
               "zip -q -P secret locked.zip games.pgn && "
               "head -c 100000000 /dev/zero | zstd -q -c >bomb.pgn.zst"),
            0);
  const std::string games = slurp(dir_ / "games.pgn");
  make_zip(dir_ / "up.zip", {{"../up.pgn", games}});
  make_zip(dir_ / "abs.zip", {{"/tmp/abs.pgn", games}});
  struct Case {
    const char* args;
    const char* redirect;
    const char* error;
  };
  const Case cases[] = {
      {"cut.pgn.gz", "", "cut.pgn.gz:"},
      {"- -o -", "<cut.pgn.gz", "-:"},
      {"bad.pgn.zst", "", "bad.pgn.zst:"},
      {"none.zip", "", "none.zip: the archive holds no PGN member"},
      {"locked.zip", "", "member \"games.pgn\" is encrypted"},
      {"up.zip", "", "member \"../up.pgn\" is named with \"..\" or an absolute path"},
      {"abs.zip", "", "member \"/tmp/abs.pgn\" is named with \"..\" or an absolute path"},
      {"bomb.pgn.zst", "", "refused as a decompression bomb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string in = std::string(c.args).substr(0, std::string(c.args).find(' '));
    const std::string before = in == "-" ? "" : slurp(dir_ / in);
    run_result r = run(c.args, std::string(c.redirect) + " >out.txt");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(slurp(dir_ / "out.txt"), "");
    if (in != "-") {
      EXPECT_EQ(slurp(dir_ / in), before);
    }
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
  }
  // The reader of standard output is gone before the games are written (the
  // host's status kept aside, as the shell reports the pipe's last command).
  sh("{ " + q(fs::path(PI_BIN_DIR) / "borvin-host") +
     " --home home tag-all t.pgn.gz -o - --ambiguous first 2>err.txt; echo $? >code.txt; } | true");
  EXPECT_EQ(slurp(dir_ / "code.txt"), "1\n");
  EXPECT_NE(slurp(dir_ / "err.txt").find("standard output: cannot write"), std::string::npos)
      << slurp(dir_ / "err.txt");
  // Nothing was written outside the folder.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "up.pgn"));
}

}  // namespace
