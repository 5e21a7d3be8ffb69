#include "playerlist/playercodes.h"

namespace {

constexpr std::string_view TITLES[] = {"GM", "IM", "FM", "WGM", "WIM", "WFM"};
constexpr std::string_view SEXES[] = {"M", "F"};

}  // namespace

std::string_view title_text(uint8_t code) {
  return code < std::size(TITLES) ? TITLES[code] : std::string_view();
}

uint8_t title_code(std::string_view text) {
  // Decided on the letters rather than by comparing with each title: the
  // import asks this for two million lines. The middle letter tells G, I, F
  // apart; the test of the table keeps both directions in step.
  auto letter = [](char c, uint8_t first) -> uint8_t {
    return c == 'G'   ? first
           : c == 'I' ? uint8_t(first + 1)
           : c == 'F' ? uint8_t(first + 2)
                      : NO_TITLE;
  };
  if (text.size() == 2 && text[1] == 'M') return letter(text[0], 0);
  if (text.size() == 3 && text[0] == 'W' && text[2] == 'M') return letter(text[1], 3);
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
