// A PGN file of any content read by the host (not strict): written back
// unchanged it is the same file byte for byte; with a tag set in every game
// it reads back as the same number of games, each with that tag.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "fuzz_support.h"
#include "pgn/gamefile.h"
#include "pgn/games.h"

namespace {

// Whether the file at `path` holds exactly `bytes`. Read in blocks into a
// buffer kept between inputs: a character at a time through a stream costs
// more than the whole round trip under the sanitizers.
bool file_holds(const std::filesystem::path& path, std::string_view bytes) {
  static std::string buffer;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  buffer.resize(bytes.size() + 1);  // one byte more shows a longer file
  const size_t got = std::fread(buffer.data(), 1, buffer.size(), f);
  std::fclose(f);
  return std::string_view(buffer.data(), got) == bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path in = fuzz_home() / "in.pgn";
  const std::filesystem::path out = fuzz_home() / "out.pgn";
  write_fuzz_file("in.pgn", data, size);
  std::ostringstream warnings;
  gamefile_options options;
  options.warnings = &warnings;
  gametable table;
  gamefile file;
  std::string message;
  if (!read_games_file(in.string(), options, table, file, message)) return 0;
  const int32_t games = game_count(table);
  // The files lie in memory: nothing to flush.
  save_options save;
  save.flush = false;

  FUZZ_CHECK(write_games_file(table, file, out.string(), message, save));
  FUZZ_CHECK(file_holds(out, std::string_view(reinterpret_cast<const char*>(data), size)));
  if (games == 0) {  // no game to set a tag in: the round trip above was the whole test
    clear_games(table);
    return 0;
  }

  for (int32_t row = 0; row < games; ++row) FUZZ_CHECK(set_tag(table, row, "WhiteFIDE", "4711"));
  FUZZ_CHECK(write_games_file(table, file, out.string(), message, save));
  gametable again;
  gamefile again_file;
  FUZZ_CHECK(read_games_file(out.string(), options, again, again_file, message));
  FUZZ_CHECK(game_count(again) == games);
  for (int32_t row = 0; row < games; ++row)
    FUZZ_CHECK(tag_value(again, row, "WhiteFIDE") == "4711");
  clear_games(again);
  clear_games(table);
  return 0;
}
