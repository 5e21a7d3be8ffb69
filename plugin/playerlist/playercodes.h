// The texts of a player's title and sex codes (the codes of `fideitem`), as
// the rating list, the game tags, the search window and the reports write
// them. One table for all of them, so a title is spelt the same everywhere.
#pragma once

#include <cstdint>
#include <string_view>

// Title codes 0..5; 6 (or any other value) is no title.
constexpr uint8_t NO_TITLE = 6;
// Sex codes: 0 male, 1 female; 2 (or any other value) is not given.
constexpr uint8_t SEX_NOT_GIVEN = 2;

// "GM", "IM", "FM", "WGM", "WIM", "WFM" for codes 0..5; empty otherwise.
std::string_view title_text(uint8_t code);

// The code of a title text, exact and case-sensitive ("GM" -> 0 ... "WFM"
// -> 5); NO_TITLE for any other text (a lower-case title, CM, WCM ...).
uint8_t title_code(std::string_view text);

// "M" for 0, "F" for 1; empty otherwise.
std::string_view sex_text(uint8_t code);

// 0 for "M", 1 for "F", SEX_NOT_GIVEN for any other text.
uint8_t sex_code(std::string_view text);
