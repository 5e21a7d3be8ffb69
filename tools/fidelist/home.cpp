// The host folder and the host that fidelist's commands run the plug-in's
// code against: borvin-host's own services, with the message window printed
// to standard error.
#include <winapi_ext.h>

#include <filesystem>
#include <iostream>

#include "host/hostapi.h"
#include "host/services.h"
#include "host/session.h"
#include "playerlist/fidecodes.h"
#include "playerlist/fidelist.h"
#include "playerlist/playercodes.h"
#include "tool.h"

namespace {

// Running count of failure messages over every call of failure_messages; it is never reset.
int failures = 0;

}  // namespace

std::string default_home() {
  return default_home_folder();
}

// With create, a missing host folder and its plugins folder are made; an error stays in ec
// unreported, so only a later write shows it. The folder is made absolute before the plug-in's
// code gets it.
void open_home(const fidelist_options& options, bool create) {
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(options.home) / "plugins", ec);
  }
  winapi_set_host_folder(std::filesystem::absolute(options.home).string());
  set_message_output(&std::cerr);
  bind_start_services(&host_resolver);
  bind_other_services(&host_resolver);
}

void load_home_players() {
  ensure_players_loaded();
}

// Drains the pending messages, adds the failed ones to the running count and returns the total so
// far.
int failure_messages() {
  for (const host_message& message : take_messages())
    if (message.failure) ++failures;
  return failures;
}

// Converts through UTF-16.
std::string to_utf8(std::string_view cp1251) {
  return utf16_to_utf8(ansi_to_utf16(cp1251));
}

// A title at or above NO_TITLE, a sex at or above SEX_NOT_GIVEN and a federation with no code
// print as "-"; the federation number always follows in brackets.
std::string describe_player(const fideitem& item) {
  std::string text;
  text += "fide_id: " + std::to_string(item.fide_id) + "\n";
  text += "name: " + to_utf8(item.name) + "\n";
  text += "elo: " + std::to_string(item.elo) + "\n";
  text += "title: " + std::string(item.title < NO_TITLE ? title_text(item.title) : "-") + "\n";
  text += "sex: " + std::string(item.sex < SEX_NOT_GIVEN ? sex_text(item.sex) : "-") + "\n";
  std::string_view code = federation_code(item.federation);
  text += "federation: " + (code.empty() ? std::string("-") : std::string(code)) + " (" +
          std::to_string(item.federation) + ")\n";
  text += "birth_year: " + std::to_string(item.birth_year) + "\n";
  return text;
}
