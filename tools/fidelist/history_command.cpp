// fidelist history: the rating history in plugins/history.dat, built from
// FIDE's monthly and combined lists.
//   fidelist history                      one line per month held
//   fidelist history ID                   one player's series, a month a line
//   fidelist history add [--month YYYY-MM] FILE...
#include <filesystem>
#include <iostream>
#include <memory>

#include "historyfile.h"
#include "historystore.h"
#include "listreader.h"
#include "playerlist/playercodes.h"
#include "tool.h"

namespace {

// One request serves both history commands; fide_id stays 0 unless ID is given, since the option
// takes only positive numbers, so 0 selects the months view.
struct history_request {
  int64_t fide_id = 0;  // 0: the months
  std::vector<std::string> files;
  std::string month;  // --month
};

// Prints the message with the tool's prefix on standard error and returns 1, so a caller can
// return it as the exit status.
int fail(const std::string& message) {
  std::cerr << "fidelist: " << message << '\n';
  return 1;
}

int show_history(const fidelist_options& options, int64_t fide_id) {
  history_view view;
  std::string message;
  const std::string path = history_file(options.home);
  if (!load_history(path, view, message)) return fail(message);
  // Without an ID, each held month prints with its count from month_players, which is indexed in
  // step with months.
  if (fide_id == 0) {
    for (size_t m = 0; m < view.months.size(); ++m)
      std::cout << month_text(view.months[m]) << ' ' << view.month_players[m] << '\n';
    return 0;
  }
  // The series is read in step with view.months: entry m belongs to month m, which is why
  // view.months[m] labels it below.
  const std::vector<history_state> series = player_series(view, static_cast<int32_t>(fide_id));
  // An empty series is taken to mean the player is in none of the held months.
  if (series.empty())
    return fail("no month of " + path + " lists player " + std::to_string(fide_id));
  for (size_t m = 0; m < series.size(); ++m) {
    const history_state& s = series[m];
    std::cout << month_text(view.months[m]);
    if (!s.listed) {
      std::cout << " not listed\n";
      continue;
    }
    // A zero rating prints as "-", and so does any title code at or above NO_TITLE.
    std::cout << ' ' << (s.elo ? std::to_string(s.elo) : "-") << ' '
              << (s.title < NO_TITLE ? std::string(title_text(s.title)) : "-") << '\n';
  }
  return 0;
}

int add_lists(const fidelist_options& options, const history_request& request) {
  int32_t month_option = -1;
  // month_option stays -1 without --month; with it, the assignment inside the condition stores the
  // parsed month and a negative result is refused.
  if (!request.month.empty() && (month_option = parse_month_text(request.month)) < 0)
    return fail("--month " + request.month + ": give the month as YYYY-MM");
  // create is true so that the plugins folder exists before save_history writes into it.
  open_home(options, true);
  const std::string path = history_file(options.home);
  history_view view;
  std::string message;
  if (!load_history(path, view, message)) return fail(message);
  rating_history history = expand_history(view);
  // The loaded view is dropped once expanded; history is what gets changed and saved.
  view = history_view{};
  // Every list is read before anything is written: one that is refused
  // leaves history.dat as it was.
  std::vector<month_list> lists;
  if (!read_list_files(request.files, month_option, lists, message)) return fail(message);
  for (size_t i = 0; i < lists.size(); ++i) {
    // Each report line pairs lists[i] with request.files[i], so the reader's lists are taken in
    // the order of the files given.
    std::cout << month_text(lists[i].month) << ' ' << lists[i].players.size()
              << (lists[i].players.size() == 1 ? " player" : " players") << " from "
              << request.files[i] << '\n';
    // put_month returns true when the month was already held and is replaced.
    if (put_month(history, std::move(lists[i]))) std::cout << "  (replaces the month held)\n";
  }
  if (!save_history(path, encode_history(history), message)) return fail(message);
  std::cout << history.months.size() << " months in " << path << '\n';
  return 0;
}

}  // namespace

// history add parses both sub and add, and main runs the first parsed entry, so add must be pushed
// before sub or the months view would run instead.
void add_history_commands(CLI::App& app, const fidelist_options& options,
                          fidelist_commands& commands) {
  // Both lambdas share the request, which lives as long as they do; options is captured by
  // reference, so it must outlive the commands.
  auto request = std::make_shared<history_request>();
  CLI::App* sub = app.add_subcommand(
      "history", "The rating history (plugins/history.dat): the months held, or one player's");
  sub->add_option("ID", request->fide_id, "a FIDE identifier: that player's series")
      ->check(CLI::PositiveNumber);
  CLI::App* add = sub->add_subcommand(
      "add", "Add FIDE's monthly lists (standard_MMMYYfrl.txt or .zip) or the combined list");
  add->add_option("FILE", request->files, "rating lists, text or zip")->required();
  add->add_option("--month", request->month,
                  "YYYY-MM for each list whose rating column and file name name no month");
  commands.push_back({add, [&options, request] { return add_lists(options, *request); }});
  commands.push_back(
      {sub, [&options, request] { return show_history(options, request->fide_id); }});
}
