// Loading and saving the tagging settings with bytefile.
#include "tagging/plsettings.h"

#include <string>

#include "playerlist/btfile.h"
#include "playerlist/filereplace.h"
#include "shell/usermsg.h"

tagging_settings tplsettings;

namespace {

// UTF-16, so that any host folder names the file as it is.
wstr settings_path() {
  return host_folder() + U16("player_info.dat");
}

// The first eight stored settings, in file order.
bool* const FIRST_EIGHT[] = {
    &tplsettings.save_title,    &tplsettings.save_sex,          &tplsettings.save_elo,
    &tplsettings.save_country,  &tplsettings.overwrite_title,   &tplsettings.overwrite_sex,
    &tplsettings.overwrite_elo, &tplsettings.overwrite_country,
};

}  // namespace

void load_settings() {
  // Read access is all it takes: a write-protected file is read too.
  bytefile file(settings_path(), bytefile_mode::read_only);
  if (file.error) return;
  for (bool* setting : FIRST_EIGHT) *setting = file.read_bool();
  // Files written before the name setting existed end here.
  if (!file.eof()) tplsettings.rename_to_fide = file.read_bool();
}

void save_settings() {
  // The nine bytes go to a new file that replaces the old one only when it
  // is complete, so a failed or interrupted save keeps the former settings.
  // Through a symbolic link the file behind it is replaced; the link stays.
  const wstr target = replacement_target(settings_path());
  wstr temporary;
  bytefile file(create_beside(target, temporary));
  if (file.error) return;
  for (bool* setting : FIRST_EIGHT) file.write_bool(*setting);
  file.write_bool(tplsettings.rename_to_fide);
  const bool complete = file.flush();
  replace_with(file.release(), temporary, target, complete);
}
