// Name search on a generated rating list (2,000,000 players by default):
// median time per query of the reference scans (tests/support), of the
// plug-in's own scan (its first search after the list changed) and of its
// index; the index's build time and memory next to the list's own; and the
// first command on a fresh list: load players.dat and search once.
//
//   search_bench [--players=N] [--queries=N] [--surnames=N] [benchmark flags]
//
// --surnames=N gives the players surnames drawn from N made-up words (built
// from syllables, a few common and many rare ones), for a vocabulary as
// large as a real list's.
//
// Ratios are taken between medians over the same queries, in this one run.
#include <benchmark/benchmark.h>
#include <winapi_ext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "genlist.h"
#include "playerlist/fidelist.h"
#include "playerlist/nameindex.h"
#include "playerlist/namesearch.h"
#include "playerlist/ratinglist.h"
#include "support/reference_search.h"

namespace {

// Set by --players and handed to the generator in make_list; the summary reports the count
// actually imported, which can differ if some generated lines fail to parse.
int32_t players_wanted = 2000000;
// Set by --queries; make_queries draws exactly this many, and the index_all benchmarks run once
// per query.
size_t query_count = 3000;
size_t surname_vocabulary = 0;  // 0: the generator's own surnames
// Slow searches run over the first queries only.
constexpr size_t REFERENCE_QUERIES = 20;
constexpr size_t SCAN_QUERIES = 40;

// Shared by every benchmark so all paths search the same names; the reference, scan and
// first_command runs use only its leading entries.
std::vector<std::string> queries;
// print_summary reads this through operator[], so a benchmark that did not run (for example one
// excluded by a filter) reads as 0.
std::map<std::string, double> medians_ms;  // by benchmark name

using clock_type = std::chrono::steady_clock;
double ms_since(clock_type::time_point t0) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// Takes the vector by value, so sorting here leaves the caller's times in run order. An even count
// averages the two middle values, e.g. {1, 3, 5, 7} gives 4.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Creates the folder and its plugins subfolder if absent and returns the same path on every call,
// so it serves as the list's scratch place, as the host folder and as what main deletes at the
// end.
std::string temp_dir() {
  auto dir = std::filesystem::temp_directory_path() / "search_bench";
  std::filesystem::create_directories(dir / "plugins");
  return dir.string();
}

// Rewrites only the surname before ", " in each name, keeping the forenames, so later queries
// built from these names still split the same way; names without ", " are left as generated.
void replace_surnames() {
  static const char* const syllables[] = {"an", "er", "ov", "sen", "berg", "ko", "va", "li", "ma",
                                          "ri", "el", "st", "iv",  "ch",   "dt", "ek", "us", "ha",
                                          "lv", "or", "ra", "ne",  "ju",   "mi", "to", "za", "pe"};
  // Fixed seed, so the same --surnames value yields the same words and the same assignment in
  // every run.
  std::mt19937_64 r(11);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(r); };
  std::vector<std::string> words(surname_vocabulary);
  for (std::string& w : words) {
    // Two to four syllables per word; duplicates are possible, so the distinct vocabulary can be
    // slightly smaller than N.
    size_t parts = 2 + pick(3);
    for (size_t i = 0; i < parts; ++i) w += syllables[pick(std::size(syllables))];
    // The syllables are all lower-case, so shifting the first letter by 'A' - 'a' capitalises it.
    w[0] = char(w[0] - 'a' + 'A');
  }
  // exp of a value uniform in [0, ln n) is spread log-uniformly over [1, n), giving rank k roughly
  // 1/k weight; with n = 1000, u = ln 10 gives 10, so k = 9.
  std::uniform_real_distribution<double> u(0, std::log(double(words.size())));
  for (fideitem& item : fideitems) {
    size_t comma = item.name.find(", ");
    if (comma == std::string::npos) continue;
    // Half common surnames (about 1/rank), half spread over all of them.
    size_t k =
        pick(2) ? pick(words.size()) : std::min(words.size() - 1, size_t(std::exp(u(r))) - 1);
    item.name = words[k] + item.name.substr(comma);
  }
}

// The generated rating list, imported line by line as the import does.
void make_list() {
  std::string path = temp_dir() + "/players_list.txt";
  {
    // The inner block closes the stream, so the whole generated file is flushed before it is read
    // back.
    std::ofstream out(path, std::ios::binary);
    genlist_options options;
    options.players = players_wanted;
    options.seed = 2024;
    generate_rating_list(out, options);
  }
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);  // header
  fideitems.clear();
  fideitem item;
  while (std::getline(in, line))
    if (parse_rating_line(line, item)) fideitems.push_back(item);
  // Surnames are replaced before sorting and before the index is dropped, so the list order and
  // any later index both see the final names.
  if (surname_vocabulary > 0) replace_surnames();
  sort_by_elo();
  invalidate_name_index();
  std::filesystem::remove(path);
}

// Names as games write them: surname and initial, forenames first, a
// misspelt letter, the full name.
void make_queries() {
  // A separate fixed seed keeps the query set identical across runs with the same list.
  std::mt19937_64 r(7);
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(r); };
  while (queries.size() < query_count) {
    const std::string& name = fideitems[pick(fideitems.size())].name;
    size_t comma = name.find(", ");
    if (comma == std::string::npos) continue;
    std::string surname = name.substr(0, comma), forenames = name.substr(comma + 2);
    std::string forename = forenames.substr(0, forenames.find(' '));
    if (forename.empty() || surname.empty()) continue;
    // Ten equal buckets give 30% "Surname F.", 10% "F. Surname", 20% "Forename Surname", 20%
    // misspelt surname with a comma, and 20% the name exactly as listed.
    switch (pick(10)) {
      case 0:
      case 1:
      case 2:
        queries.push_back(surname + " " + forename[0] + ".");
        break;
      case 3:
        queries.push_back(forename[0] + std::string(". ") + surname);
        break;
      case 4:
      case 5:
        queries.push_back(forename + " " + surname);
        break;
      case 6:
      case 7: {
        std::string typo = surname;
        // The first letter is never changed; the chosen letter becomes 'e', or 'a' if it already
        // was 'e', e.g. "Carlsen" at position 5 gives "Carlsan".
        size_t at = 1 + pick(typo.size() - 1);
        typo[at] = typo[at] == 'e' ? 'a' : 'e';
        queries.push_back(typo + ", " + forename);
        break;
      }
      default:
        queries.push_back(name);
        break;
    }
  }
}

size_t list_bytes() {
  return players_memory();
}

enum class path { reference, scan, index };

// One benchmark iteration per query; each query is timed on its own.
void run_queries(benchmark::State& state, const std::string& name, path how, bool extended,
                 size_t count) {
  std::vector<double> times;
  size_t i = 0;
  // The index is built before the timed loop, so its cost never enters a query's time; build_index
  // measures it separately.
  if (how == path::index) build_name_index(extended);
  for (auto _ : state) {
    const std::string& q = queries[i++ % count];
    // Dropping the index before each query makes every timed search a first search after a change,
    // and the drop itself happens before t0.
    if (how == path::scan) invalidate_name_index();
    auto t0 = clock_type::now();
    if (how == path::reference)
      extended ? reference::search_extended(q) : reference::search_exact(q);
    else
      extended ? search_extended(q) : search_exact(q);
    double ms = ms_since(t0);
    // Touching the results keeps the compiler from discarding the search as unused.
    benchmark::DoNotOptimize(searchres.data());
    // With UseManualTime the reported time is just this measured span, not the loop overhead.
    state.SetIterationTime(ms / 1000);
    times.push_back(ms);
  }
  medians_ms[name] = median(times);
  state.counters["median_ms"] = median(times);
  std::sort(times.begin(), times.end());
  // The index 9/10 of the way into the sorted times is taken as the 90th percentile, e.g. element
  // 18 of 20 times.
  state.counters["p90_ms"] = times[times.size() * 9 / 10];
  state.counters["max_ms"] = times.back();
}

void build_index(benchmark::State& state, bool substrings) {
  for (auto _ : state) {
    invalidate_name_index();
    // For the substring build the word index is built first, outside the clock, so the timed call
    // starts from an existing word index.
    if (substrings) build_name_index(false);
    auto t0 = clock_type::now();
    build_name_index(substrings);
    state.SetIterationTime(ms_since(t0) / 1000);
  }
  // The sizes are read after the last iteration, from the index that build left in place.
  name_index_info info = name_index_state();
  state.counters["distinct_words"] = double(info.distinct_words);
  state.counters["word_MB"] = info.word_bytes / 1e6;
  state.counters["substring_MB"] = info.substring_bytes / 1e6;
  state.counters["list_MB"] = list_bytes() / 1e6;
}

// A fresh host: load players.dat, then one exact search (the plug-in's
// first search scans) or the reference scan.
void first_command(benchmark::State& state, const std::string& name, bool use_reference) {
  std::vector<double> times;
  size_t i = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    // Loading players.dat saved by main and dropping the index model a host that has just started.
    load_players(players_path());
    invalidate_name_index();
    // Each of the three iterations uses a different query, so no result is reused from the one
    // before.
    const std::string& q = queries[i++];
    use_reference ? reference::search_exact(q) : search_exact(q);
    double ms = ms_since(t0);
    state.SetIterationTime(ms / 1000);
    times.push_back(ms);
  }
  medians_ms[name] = median(times);
  state.counters["median_ms"] = median(times);
}

void register_all() {
  using body = std::function<void(benchmark::State&, const std::string&)>;
  // The lambda keeps its own copy of the name and passes it to the body, which records its median
  // under that key.
  auto add = [](const std::string& name, size_t iterations, body f) {
    benchmark::RegisterBenchmark(name.c_str(), [f, name](benchmark::State& s) { f(s, name); })
        ->Iterations(int64_t(iterations))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  };
  // Both counts are capped at the number of queries, so a small --queries still gives valid
  // indices in run_queries.
  size_t ref = std::min(REFERENCE_QUERIES, queries.size());
  size_t scan = std::min(SCAN_QUERIES, queries.size());
  for (bool extended : {false, true}) {
    std::string kind = extended ? "extended" : "exact";
    auto queries_on = [extended](path how, size_t count) {
      return [=](benchmark::State& s, const std::string& name) {
        run_queries(s, name, how, extended, count);
      };
    };
    add(kind + "/reference", ref, queries_on(path::reference, ref));
    add(kind + "/scan", scan, queries_on(path::scan, scan));
    // Both index runs mirror a slow run's query count, so each ratio in the summary compares
    // medians over the same queries.
    add(kind + "/index_first", ref, queries_on(path::index, ref));
    add(kind + "/index_first40", scan, queries_on(path::index, scan));
    add(kind + "/index_all", queries.size(), queries_on(path::index, queries.size()));
  }
  add("build/words", 1, [](benchmark::State& s, const std::string&) { build_index(s, false); });
  add("build/substrings", 1, [](benchmark::State& s, const std::string&) { build_index(s, true); });
  add("first_command/plugin", 3,
      [](benchmark::State& s, const std::string& name) { first_command(s, name, false); });
  add("first_command/reference", 3,
      [](benchmark::State& s, const std::string& name) { first_command(s, name, true); });
}

void print_summary() {
  // Missing names are inserted as 0, which turns the matching ratios into inf or nan rather than
  // failing.
  auto m = [](const std::string& n) { return medians_ms[n]; };
  std::printf("\nsummary (%d players, %zu queries)\n", int(fideitems.size()), queries.size());
  for (std::string kind : {"exact", "extended"}) {
    std::printf(
        "%-8s median ms: index %.4f (all queries); first %zu queries: reference %.2f, index %.4f, "
        "ratio %.0f; first %zu: plug-in scan %.2f, index %.4f, ratio %.0f\n",
        kind.c_str(), m(kind + "/index_all"), REFERENCE_QUERIES, m(kind + "/reference"),
        m(kind + "/index_first"), m(kind + "/reference") / m(kind + "/index_first"), SCAN_QUERIES,
        m(kind + "/scan"), m(kind + "/index_first40"),
        m(kind + "/scan") / m(kind + "/index_first40"));
  }
  std::printf("first command (load + one exact search) median ms: plug-in %.1f, reference %.1f\n",
              m("first_command/plugin"), m("first_command/reference"));
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] falls through to rest, since benchmark::Initialize expects the program name first.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--players=", 0) == 0)
      players_wanted = std::stoi(a.substr(10));
    else if (a.rfind("--queries=", 0) == 0)
      query_count = std::stoul(a.substr(10));
    else if (a.rfind("--surnames=", 0) == 0)
      surname_vocabulary = std::stoul(a.substr(11));
    else
      rest.push_back(argv[i]);
  }
  int rest_count = int(rest.size());
  // Only the arguments not consumed above reach the library; anything it does not recognise stops
  // the run with exit code 1.
  benchmark::Initialize(&rest_count, rest.data());
  if (benchmark::ReportUnrecognizedArguments(rest_count, rest.data())) return 1;

  auto t0 = clock_type::now();
  // The list must exist before make_queries, which draws its names from it.
  make_list();
  std::printf("generated and imported %zu players in %.0f ms\n", fideitems.size(), ms_since(t0));
  make_queries();
  // The host folder is set before saving, so players_path here and in first_command resolve to the
  // same players.dat.
  winapi_set_host_folder(temp_dir());
  save_players(players_path());
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  print_summary();
  benchmark::Shutdown();
  // Removes the scratch tree, including the saved players.dat and the plugins folder.
  std::filesystem::remove_all(temp_dir());
  return 0;
}
