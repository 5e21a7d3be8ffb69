// Name searches on a small list and a query taken from the fuzzer's bytes:
// the plug-in's scan and its index give exactly what the plain reference
// scans give, for the exact and the extended search.
//
// Input: the list's names one per line, then the query as the last line; the
// first byte picks search_limit (0 to 21).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"
#include "playerlist/namesearch.h"
#include "support/reference_search.h"

namespace {

struct outcome {
  std::vector<std::pair<int32_t, uint8_t>> results;
  std::vector<std::string> words;
  bool operator==(const outcome&) const = default;
};

outcome current() {
  outcome o;
  for (const tsearchres& r : searchres) o.results.push_back({r.index, r.score});
  o.words = query_words;
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  search_limit = data[0] % 22;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string_view> lines;
  for (size_t start = 0;;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() > 200) return 0;  // small lists reach every path quickly
  const std::string query(lines.back());
  fideitems.clear();
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    fideitem item;
    item.name = std::string(lines[i]);
    item.fide_id = int32_t(i + 1);
    fideitems.push_back(item);
  }

  outcome expected[2];
  for (bool extended : {false, true}) {
    extended ? reference::search_extended(query) : reference::search_exact(query);
    expected[extended] = current();
    invalidate_name_index();  // the first search after a change scans
    extended ? search_extended(query) : search_exact(query);
    FUZZ_CHECK(current() == expected[extended]);
  }
  // One index for both searches.
  build_name_index(true);
  for (bool extended : {false, true}) {
    extended ? search_extended(query) : search_exact(query);
    FUZZ_CHECK(current() == expected[extended]);
  }
  fideitems.clear();
  invalidate_name_index();
  return 0;
}
