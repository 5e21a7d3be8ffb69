// The federation table: its telling rows and the code lookup.
#include "playerlist/fidecodes.h"
#include "playerlist/playercodes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Rows are numbered from 1, so row r sits at fidecodes[r - 1]. The cases include countries with
// two codes (BIZ and BLZ, MAU and MTN, ROM and ROU), historic federations and the non-country
// entries at the end.
TEST(Fidecodes, TellingRowsHoldTheirCodeAndName) {
  struct row_case {
    int row;
    const char* code;
    const char* country;
  };
  const row_case rows[] = {
      {1, "AFG", "Afghanistan"},
      {10, "ASE", "ASEAN"},
      {20, "BIZ", "Belize"},
      {21, "BLZ", "Belize"},
      {28, "IVB", "British Virgin Islands"},
      {47, "CZE", "Czech Republic"},
      {48, "CSR", "Czechoslovakia"},
      {52, "GDR", "East Germany"},
      {56, "ENG", "England"},
      {63, "MKD", "Former YUG Rep of Macedonia"},
      {68, "GER", "Germany"},
      {70, "GBR", "Great Britain"},
      {74, "GCI", "Guernsey"},
      {75, "GBG", "Guernsey-Jersey"},
      {92, "JCI", "Jersey"},
      {115, "MAU", "Mauritania"},
      {116, "MTN", "Mauritania"},
      {130, "AHO", "Netherlands Antilles"},
      {134, "NRD", "Nordic Team"},
      {135, "NOR", "Norway"},
      {149, "ROM", "Romania"},
      {150, "ROU", "Romania"},
      {152, "RUS", "Russia"},
      {153, "SAA", "Saarland"},
      {157, "SCO", "Scotland"},
      {163, "SVK", "Slovakia"},
      {170, "URS", "Soviet Union"},
      {188, "ISV", "US Virgin Islands"},
      {192, "USA", "United States of America"},
      {197, "VIR", "Virgin Islands"},
      {198, "IVB", "British Virgin Islands"},
      {199, "WLS", "Wales"},
      {201, "YUG", "Yugoslavia"},
      {202, "ZAI", "Zair"},
      {205, "IBC", "International Braille Chess Association"},
      {206, "ICS", "International Committee of Silent Chess"},
      {207, "IPC", "International Physically Disabled Chess Association"},
      {208, "FID", "FIDE licensed"},
  };
  for (const row_case& c : rows) {
    SCOPED_TRACE(c.row);
    EXPECT_STREQ(fidecodes[c.row - 1].code, c.code);
    EXPECT_STREQ(fidecodes[c.row - 1].country, c.country);
    // federation_code takes the same 1-based row number as the table cases.
    EXPECT_EQ(federation_code(c.row), c.code);
  }
}

// Every code is exactly three letters from A to Z. IVB is the only code that appears twice, at
// rows 28 and 198.
TEST(Fidecodes, EveryRowIsThreeCapitalsAndOnlyIvbRepeats) {
  std::map<std::string, int> seen;
  for (int row = 1; row <= FIDECODES_COUNT; ++row) {
    std::string code = fidecodes[row - 1].code;
    SCOPED_TRACE(row);
    ASSERT_EQ(code.size(), 3u);
    for (char c : code) EXPECT_TRUE(c >= 'A' && c <= 'Z');
    ++seen[code];
  }
  // The counts gathered in seen must be 2 for IVB and 1 for every other code.
  for (const auto& [code, count] : seen) EXPECT_EQ(count, code == "IVB" ? 2 : 1) << code;
}

TEST(FederationIndex, FindsTheFirstRowWithTheWholeCode) {
  // The lookup is case-sensitive and needs the whole three-letter code: lower case, two letters,
  // four letters, a trailing space and the empty string all give 0. IVB gives 28, its first row,
  // not 198.
  const std::pair<const char*, int> cases[] = {
      {"NOR", 135}, {"IVB", 28},  {"FID", 208}, {"AFG", 1},   {"BIZ", 20}, {"BLZ", 21},
      {"MAU", 115}, {"MTN", 116}, {"ROM", 149}, {"ROU", 150}, {"nor", 0},  {"Nor", 0},
      {"XYZ", 0},   {"NO", 0},    {"NORW", 0},  {"NOR ", 0},  {"", 0},     {"IV", 0},
  };
  for (const auto& [code, row] : cases) EXPECT_EQ(federation_index(code), row) << code;
  // Every row but the repeated IVB is found at its own place.
  for (int row = 1; row <= FIDECODES_COUNT; ++row) {
    // Row 198 is skipped because looking up its code, IVB, returns its first row, 28.
    if (row != 198) {
      EXPECT_EQ(federation_index(fidecodes[row - 1].code), row);
    }
  }
}

// Only rows 1 to 208 have codes. Row 0, row 209 and -1 give an empty string.
TEST(FederationCode, RowsOutsideTheTableHaveNoCode) {
  EXPECT_EQ(federation_code(198), "IVB");
  EXPECT_TRUE(federation_code(0).empty());
  EXPECT_TRUE(federation_code(209).empty());
  EXPECT_TRUE(federation_code(-1).empty());
}

}  // namespace

TEST(PlayerCodes, TitleAndSexTextsBothWays) {
  const char* const titles[] = {"GM", "IM", "FM", "WGM", "WIM", "WFM"};
  // Title codes 0 to 5 map to GM, IM, FM, WGM, WIM and WFM, in both directions.
  for (uint8_t code = 0; code < 6; ++code) {
    EXPECT_EQ(title_text(code), titles[code]);
    EXPECT_EQ(title_code(titles[code]), code);
  }
  // The match is exact, so lower case, padding, extra letters and the CM and WCM titles all give
  // NO_TITLE.
  for (const char* other : {"", "gm", "CM", "WCM", "GM ", " GM", "GMX"})
    EXPECT_EQ(title_code(other), NO_TITLE) << other;
  EXPECT_EQ(title_text(NO_TITLE), "");
  // A code outside the table, such as 200, gives empty text just as NO_TITLE does.
  EXPECT_EQ(title_text(200), "");

  // Sex 0 is M and 1 is F. Any other text, including lower case, gives SEX_NOT_GIVEN.
  EXPECT_EQ(sex_text(0), "M");
  EXPECT_EQ(sex_text(1), "F");
  EXPECT_EQ(sex_text(SEX_NOT_GIVEN), "");
  EXPECT_EQ(sex_code("M"), 0);
  EXPECT_EQ(sex_code("F"), 1);
  for (const char* other : {"", "m", "f", "MF", " "}) EXPECT_EQ(sex_code(other), SEX_NOT_GIVEN);
}
