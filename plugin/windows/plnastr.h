// The settings window "Настройки": nine host check boxes for the tagging
// settings (which fields are written, which existing ones are replaced,
// whether names take the FIDE spelling), the button "Новый список FIDE" that
// imports a rating list, two note lines on where the list comes from and a
// link to the rating authority's download page.
//
// "Сохранить" or Enter copies the boxes into tplsettings, writes the settings
// file and ends the window; "Закрыть" or Escape ends it and changes nothing.
// The host creates and runs it modally (host service 37); it lays itself out
// when it is first shown, at the mouse cursor, inside the work area.
#pragma once

#include "host/plugcommon.h"
#include "tagging/plsettings.h"

// Runs the settings window over `parent` until the user saves or closes it.
// The window writes the host's result cell (host object 14) only from its
// save and cancel actions, and only while it is open.
void show_settings_window(HWND parent);

// The settings the check boxes stand for, in the order of the settings file;
// box i of the window's records is bound to SETTINGS_BOXES[i].
inline constexpr bool tagging_settings::*SETTINGS_BOXES[] = {
    &tagging_settings::save_title,      &tagging_settings::save_sex,
    &tagging_settings::save_elo,        &tagging_settings::save_country,
    &tagging_settings::overwrite_title, &tagging_settings::overwrite_sex,
    &tagging_settings::overwrite_elo,   &tagging_settings::overwrite_country,
    &tagging_settings::rename_to_fide,
};
