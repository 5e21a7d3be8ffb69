// A rating list file of any content: the reader keeps only player lines,
// each with codes inside their ranges, and never more players than lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "playerlist/fidecodes.h"
#include "playerlist/fidelist.h"
#include "playerlist/ratinglist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = write_fuzz_file("players_list.txt", data, size);
  read_rating_list(path);
  // LF, CR LF and a last line without an ending: at most one player a line.
  const size_t lines = size_t(std::count(data, data + size, uint8_t('\n'))) + 1;
  FUZZ_CHECK(fideitems.size() <= lines);
  for (const fideitem& item : fideitems) {
    FUZZ_CHECK(!item.name.empty() && item.name[0] >= 'A' && item.name[0] <= 'Z');
    FUZZ_CHECK(item.name.size() <= 61 && item.name.back() != ' ');
    FUZZ_CHECK(item.fide_id >= 0);
    FUZZ_CHECK(item.federation <= FIDECODES_COUNT);
    FUZZ_CHECK(item.title <= 6 && item.sex <= 2);
    FUZZ_CHECK(item.elo <= 9999 && item.birth_year <= 9999);
  }
  sort_by_elo();
  for (size_t i = 1; i < fideitems.size(); ++i)
    FUZZ_CHECK(fideitems[i - 1].elo >= fideitems[i].elo);
  fideitems.clear();
  return 0;
}
