// The batch's name collection over a game table built from any bytes: the
// entries are exactly the distinct names that do not begin with
// "Anonymous", ascending by their bytes taken as unsigned values, each with
// its places in game order (White before Black) and places counted in
// blocks of ten. Names are the input's lines; each two lines are one game's
// White and Black.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "host/hostapi.h"
#include "support/fake_host.h"
#include "tagging/batch.h"

namespace {

constexpr size_t MAX_GAMES = 4000;

// The input's lines, without NUL bytes (a host string ends at its first).
std::vector<std::string> names_of(const uint8_t* data, size_t size) {
  std::vector<std::string> names(1);
  for (size_t i = 0; i < size && names.size() <= 2 * MAX_GAMES; ++i) {
    if (data[i] == '\n')
      names.emplace_back();
    else if (data[i] != 0)
      names.back() += static_cast<char>(data[i]);
  }
  if (names.size() % 2 != 0) names.emplace_back();
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_home();
  const std::vector<std::string> names = names_of(data, size);
  std::vector<fake_game> games;
  // The plain reference: a sorted map from each name to its places.
  std::map<std::string, std::vector<std::pair<int32_t, player_side>>> expected;
  for (size_t i = 0; i + 1 < names.size(); i += 2) {
    const int32_t row = static_cast<int32_t>(games.size());
    games.emplace_back(names[i], names[i + 1]);
    for (player_side side : {SIDE_WHITE, SIDE_BLACK}) {
      const std::string& name = names[i + (side == SIDE_WHITE ? 0 : 1)];
      if (name.rfind("Anonymous", 0) != 0) expected[name].emplace_back(row, side);
    }
  }

  fake_host host;
  FUZZ_CHECK(bind_start_services(fake_host::resolve));
  bind_other_services(fake_host::resolve);
  host.set_games(games);
  collect_plnames();

  FUZZ_CHECK(plnames.size() == expected.size());
  size_t at = 0;
  for (const auto& [name, places] : expected) {
    const tplname& entry = plnames[at++];
    FUZZ_CHECK(entry.name == name);
    FUZZ_CHECK(entry.places.size() == places.size());
    for (size_t k = 0; k < places.size(); ++k) {
      FUZZ_CHECK(entry.places[k].row == places[k].first);
      FUZZ_CHECK(entry.places[k].side == places[k].second);
      FUZZ_CHECK(entry.places[k].info.name.empty());
    }
    FUZZ_CHECK(entry.capacity == (entry.count() + 9) / 10 * 10);
  }
  plnames.clear();
  unbind_services();
  return 0;
}
