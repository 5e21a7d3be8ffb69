// Reading a game side's player tags and writing a list player's data into it.
#include "tagging/player_struct.h"

#include <algorithm>
#include <string_view>

#include "host/hostapi.h"
#include "playerlist/fidecodes.h"
#include "shell/usermsg.h"
#include "tagging/plsettings.h"

bool added_fide_id = false;
bool added_title = false;
bool added_elo = false;
bool added_sex = false;
bool added_country = false;

namespace {

// The side's fields, in the order the writers change them.
constexpr std::string_view FIDE_TAG = "FIDE";
constexpr std::string_view TITLE_TAG = "Title";
constexpr std::string_view ELO_TAG = "Elo";
constexpr std::string_view SEX_TAG = "Sex";
constexpr std::string_view COUNTRY_TAG = "Country";

// "White" or "Black": the name tag, and the prefix of the side's other tags.
std::string_view side_prefix(player_side side) {
  // Any side value other than SIDE_BLACK gives "White", so only SIDE_BLACK selects the Black tags.
  return side == SIDE_BLACK ? "Black" : "White";
}

// Empty text is not counted as digits, so an empty FIDE tag changes neither fide_id nor
// fide_id_too_large.
bool only_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A zero identifier is skipped and keeps any earlier one; text that parse_digits refuses and that
// is not all digits leaves both fields as they were. Example: "12345" gives fide_id 12345 with the
// flag cleared, while "9999999999" gives fide_id 0 with the flag set.
void read_fide_id(std::string_view value, tplay_info& info) {
  int32_t number = 0;
  if (parse_digits(value, number)) {
    if (number == 0) return;
    info.fide_id = number;
    info.fide_id_too_large = false;
  } else if (only_digits(value)) {
    // parse_digits refuses only numbers above 2147483647 among digit texts.
    info.fide_id = 0;
    info.fide_id_too_large = true;
  }
}

// Applies one tag of the side (its name without the side prefix) to info.
void read_side_tag(std::string_view field, std::string_view value, tplay_info& info) {
  if (field == ELO_TAG) {
    int32_t number = 0;
    // A zero or unparsed Elo keeps the value of an earlier Elo tag.
    if (parse_digits(value, number) && number != 0) info.elo = static_cast<uint16_t>(number);
  } else if (field == FIDE_TAG) {
    read_fide_id(value, info);
  } else if (field == SEX_TAG) {
    if (uint8_t code = sex_code(value); code != SEX_NOT_GIVEN) info.sex = code;
  } else if (field == TITLE_TAG) {
    if (uint8_t code = title_code(value); code != NO_TITLE) info.title = code;
  } else if (field == COUNTRY_TAG) {
    // Only three-character codes are looked up, and a result of 0 is skipped, 0 being "none" in
    // tplay_info.
    if (value.size() != 3) return;
    if (int row = federation_index(value); row != 0) info.federation = static_cast<uint8_t>(row);
  }
}

void set_tag(int32_t row, player_side side, std::string_view field, const std::string& value) {
  // The host tag is the side prefix followed by the field, so an empty field addresses the bare
  // "White" or "Black" name tag, which is how the rename reaches the name.
  std::string tag = std::string(side_prefix(side)) + std::string(field);
  host.set_tag(row, tag.c_str(), value.c_str());
}

// Whether a field is written: the entry has a value, and the game has none
// or (overwrite on) a different one.
bool should_write(bool save, bool entry_has, bool game_has, bool overwrite, bool differ) {
  // Example: with save on and an entry Elo of 2500, a game Elo of 0 is always written; a game Elo
  // of 2400 is written only when overwrite is on, because the values differ.
  return save && entry_has && (!game_has || (overwrite && differ));
}

}  // namespace

bool has_fide_id(const tplay_info& info) {
  return info.fide_id != 0 || info.fide_id_too_large;
}

tplay_info read_player_info(int32_t row, player_side side) {
  tplay_info info = read_player_tags(row, side);
  // The name is copied only for rows inside the table; for other rows read_player_tags has already
  // returned the empty record.
  if (row >= 0 && row < game_count()) info.name = game_player_name(row, side);
  return info;
}

tplay_info read_player_tags(int32_t row, player_side side) {
  tplay_info info;
  if (row < 0 || row >= game_count()) return info;
  const std::string_view prefix = side_prefix(side);
  const TTagSlot* tags = game_tags(row);
  const int32_t count = dyn_length(tags);
  for (int32_t slot = ROSTER_SLOTS; slot < count; ++slot) {
    std::string_view name = host_string_view(tags[slot].name);
    // Only tags longer than the prefix pass, so the bare name tag itself is never taken as a
    // field.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    // Slots are applied in order, so a later tag of the same field overrides an earlier one.
    read_side_tag(name.substr(prefix.size()), host_string_view(tags[slot].value), info);
  }
  return info;
}

void write_player_tags(int32_t row, player_side side, const fideitem& entry,
                       const tplay_info& info) {
  // All four flags are cleared first, so after a call that writes nothing none of them is left set
  // from an earlier write.
  added_title = added_elo = added_sex = added_country = false;
  const tagging_settings& s = tplsettings;

  // Codes outside the tables (a damaged players.dat) count as no value.
  std::string_view title = title_text(entry.title);
  if (should_write(s.save_title, !title.empty(), info.title != NO_TITLE, s.overwrite_title,
                   info.title != entry.title)) {
    set_tag(row, side, TITLE_TAG, std::string(title));
    added_title = true;
  }
  if (should_write(s.save_elo, entry.elo != 0, info.elo != 0, s.overwrite_elo,
                   info.elo != entry.elo)) {
    set_tag(row, side, ELO_TAG, int_to_text(entry.elo));
    added_elo = true;
  }
  std::string_view sex = sex_text(entry.sex);
  if (should_write(s.save_sex, !sex.empty(), info.sex != SEX_NOT_GIVEN, s.overwrite_sex,
                   info.sex != entry.sex)) {
    set_tag(row, side, SEX_TAG, std::string(sex));
    added_sex = true;
  }
  std::string_view country = federation_code(entry.federation);
  if (should_write(s.save_country, !country.empty(), info.federation != 0, s.overwrite_country,
                   info.federation != entry.federation)) {
    set_tag(row, side, COUNTRY_TAG, std::string(country));
    added_country = true;
  }
  // The names are compared with info.name, so a record read without its name differs from any
  // non-empty entry name and renames the side whenever the setting is on.
  if (s.rename_to_fide && info.name != entry.name) set_tag(row, side, "", entry.name);
}

void write_fide_and_tags(const tplay_info& info, int32_t index, int32_t row, player_side side) {
  added_fide_id = false;
  // at() throws std::out_of_range for an index outside the list, and it does so before any tag is
  // written.
  const fideitem& entry = fideitems.at(static_cast<size_t>(index));
  if (tplsettings.save_fide_id) {
    set_tag(row, side, FIDE_TAG, int_to_text(entry.fide_id));
    added_fide_id = true;
  }
  write_player_tags(row, side, entry, info);
}
