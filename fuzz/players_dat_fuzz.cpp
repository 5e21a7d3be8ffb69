// players.dat of any content: the load never reads past the file, keeps
// only whole records, and what it keeps saves and loads back unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "playerlist/fidelist.h"

namespace {

bool same(const fideitem& a, const fideitem& b) {
  return a.name == b.name && a.fide_id == b.fide_id && a.elo == b.elo && a.sex == b.sex &&
         a.title == b.title && a.federation == b.federation && a.birth_year == b.birth_year;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = write_fuzz_file("plugins/players.dat", data, size);
  load_players(path);
  // A record takes at least 12 bytes (an empty name) after the 4-byte count.
  FUZZ_CHECK(fideitems.size() <= (size >= 4 ? (size - 4) / 12 : 0));
  const std::vector<fideitem> loaded = fideitems;

  const std::string copy = write_fuzz_file("plugins/copy.dat", nullptr, 0);
  FUZZ_CHECK(save_players(copy));
  load_players(copy);
  FUZZ_CHECK(fideitems.size() == loaded.size());
  for (size_t i = 0; i < loaded.size(); ++i) FUZZ_CHECK(same(fideitems[i], loaded[i]));
  fideitems.clear();
  return 0;
}
