// fidelist search: the plug-in's name search over players.dat, one block of
// candidates per query.
#include <fstream>
#include <iostream>
#include <memory>

#include "host/services.h"
#include "playerlist/fidelist.h"
#include "playerlist/namesearch.h"
#include "tool.h"

namespace {

constexpr int32_t MAX_SEARCH_LIMIT = 1000;

struct search_request {
  bool extended = false;
  int32_t limit = -1;  // -1: 10 for the exact search, 20 for the extended one
  std::vector<std::string> names;
  std::string queries_file;
};

// "# " + the query, then per candidate: score, position, FIDE identifier and
// the search window's line, tab-separated. Names are written as stored.
void print_search(const std::string& query, bool extended) {
  if (extended)
    search_extended(query);
  else
    search_exact(query);
  std::cout << "# " << query << "\n";
  for (const tsearchres& c : searchres)
    std::cout << int(c.score) << "\t" << c.index << "\t" << fideitems[size_t(c.index)].fide_id
              << "\t" << candidate_line(c.index) << "\n";
}

int run_search(const fidelist_options& options, const search_request& request) {
  if (request.names.empty() && request.queries_file.empty()) {
    std::cerr << "fidelist: search needs a NAME or --queries FILE\n";
    return 2;
  }
  std::vector<std::string> queries = request.names;
  if (!request.queries_file.empty()) {
    std::ifstream in(request.queries_file, std::ios::binary);
    if (!in) {
      std::cerr << "fidelist: cannot read the queries file " << request.queries_file << "\n";
      return 1;
    }
    for (std::string line; std::getline(in, line);) queries.push_back(line);
    if (in.bad()) {
      std::cerr << "fidelist: error while reading " << request.queries_file << "\n";
      return 1;
    }
  }
  open_home(options);
  load_home_players();
  if (fideitems.empty())
    std::cerr << "fidelist: no players in " << utf16_to_utf8(players_path()) << "\n";
  search_limit = request.limit >= 0 ? request.limit : (request.extended ? 20 : 10);
  for (const std::string& query : queries) print_search(query, request.extended);
  std::cout.flush();
  return std::cout ? 0 : 1;
}

}  // namespace

void add_search_commands(CLI::App& app, const fidelist_options& options,
                         fidelist_commands& commands) {
  auto request = std::make_shared<search_request>();
  CLI::App* search = app.add_subcommand(
      "search", "Search players by name as the plug-in does; one block of candidates per query");
  search->add_flag("--extended", request->extended,
                   "extended search (words inside longer words, one wrong letter)");
  // The searches keep their candidates in a short sorted list, which costs
  // time in proportion to its length for each candidate: the limit is
  // bounded so that a search stays quick.
  search
      ->add_option("--limit", request->limit,
                   "most candidates kept, at most " + std::to_string(MAX_SEARCH_LIMIT) +
                       " (default 10, 20 with --extended)")
      ->check(CLI::Range(0, MAX_SEARCH_LIMIT));
  auto* names = search->add_option("NAME", request->names, "a player's name, one query each");
  auto* file = search->add_option("--queries", request->queries_file,
                                  "file with one query per line, bytes as they stand");
  names->excludes(file);
  file->excludes(names);
  commands.push_back({search, [&options, request] { return run_search(options, *request); }});
}
