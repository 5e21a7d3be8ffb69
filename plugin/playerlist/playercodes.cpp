#include "playerlist/playercodes.h"

namespace {

constexpr std::string_view TITLES[] = {"GM", "IM", "FM", "WGM", "WIM", "WFM"};
constexpr std::string_view SEXES[] = {"M", "F"};

}  // namespace

std::string_view title_text(uint8_t code) {
  return code < std::size(TITLES) ? TITLES[code] : std::string_view();
}

uint8_t title_code(std::string_view text) {
  for (uint8_t code = 0; code < std::size(TITLES); ++code)
    if (TITLES[code] == text) return code;
  return NO_TITLE;
}

std::string_view sex_text(uint8_t code) {
  return code < std::size(SEXES) ? SEXES[code] : std::string_view();
}

uint8_t sex_code(std::string_view text) {
  for (uint8_t code = 0; code < std::size(SEXES); ++code)
    if (SEXES[code] == text) return code;
  return SEX_NOT_GIVEN;
}
