// fidelist lookup FIDE_ID and fidelist stats: read-only views of players.dat.
#include <iostream>
#include <map>

#include "host/services.h"
#include "playerlist/fidecodes.h"
#include "playerlist/fidelist.h"
#include "tool.h"

namespace {

// Loads players.dat and prints the record's position in fideitems before its fields; an identifier
// not found exits with 1 and names the file searched.
int lookup(const fidelist_options& options, int32_t fide_id) {
  open_home(options);
  load_home_players();
  fideitem item;
  int32_t index = 0;
  if (!find_by_fide_id_at(fide_id, item, index)) {
    std::cerr << "fidelist: no player with FIDE identifier " << fide_id << " in "
              << utf16_to_utf8(players_path()) << "\n";
    return 1;
  }
  std::cout << "position: " << index << "\n" << describe_player(item);
  return 0;
}

int stats(const fidelist_options& options) {
  open_home(options);
  load_home_players();
  int64_t rated = 0, titled = 0;
  // A std::map, so the per-federation lines come out sorted by code, with "none" in its sorted
  // place.
  std::map<std::string, int64_t> per_federation;  // by code; "none" for no federation
  for (const fideitem& item : fideitems) {
    // A player counts as rated only with a positive elo.
    if (item.elo > 0) ++rated;
    if (item.title < 6) ++titled;
    std::string_view code = federation_code(item.federation);
    ++per_federation[code.empty() ? "none" : std::string(code)];
  }
  std::cout << "players: " << fideitems.size() << "\n"
            << "rated: " << rated << "\n"
            << "titled: " << titled << "\n"
            << "federations: " << per_federation.size() - per_federation.count("none") << "\n";
  for (const auto& [code, count] : per_federation) std::cout << code << " " << count << "\n";
  return 0;
}

}  // namespace

void add_info_commands(CLI::App& app, const fidelist_options& options,
                       fidelist_commands& commands) {
  // The identifier lives in a shared_ptr so that the option binding and the lambda see the same
  // value after parsing; PositiveNumber keeps it above zero.
  auto fide_id = std::make_shared<int32_t>(0);
  CLI::App* look = app.add_subcommand("lookup", "Print the record of one player");
  look->add_option("FIDE_ID", *fide_id, "FIDE identifier")->required()->check(CLI::PositiveNumber);
  commands.push_back({look, [&options, fide_id] { return lookup(options, *fide_id); }});

  CLI::App* count = app.add_subcommand(
      "stats", "Count players, rated players, titled players and players per federation");
  commands.push_back({count, [&options] { return stats(options); }});
}
