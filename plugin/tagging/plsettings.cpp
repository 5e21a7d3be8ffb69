// Loading and saving the tagging settings with bytefile.
#include "tagging/plsettings.h"

#include <string>

#include "playerlist/btfile.h"
#include "shell/usermsg.h"

tagging_settings tplsettings;

namespace {

std::string settings_path() {
  return wide_to_ansi(host_folder() + U16("player_info.dat"));
}

// The first eight stored settings, in file order.
bool* const FIRST_EIGHT[] = {
    &tplsettings.save_title,    &tplsettings.save_sex,          &tplsettings.save_elo,
    &tplsettings.save_country,  &tplsettings.overwrite_title,   &tplsettings.overwrite_sex,
    &tplsettings.overwrite_elo, &tplsettings.overwrite_country,
};

}  // namespace

void load_settings() {
  bytefile file(settings_path(), true);
  if (file.error) return;
  for (bool* setting : FIRST_EIGHT) *setting = file.read_bool();
  // Files written before the name setting existed end here.
  if (!file.eof()) tplsettings.rename_to_fide = file.read_bool();
}

void save_settings() {
  bytefile file(settings_path(), false);
  if (file.error) return;
  for (bool* setting : FIRST_EIGHT) file.write_bool(*setting);
  file.write_bool(tplsettings.rename_to_fide);
}
