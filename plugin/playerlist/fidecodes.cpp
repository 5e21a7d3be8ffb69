// The federation table. Row numbers are stored in players.dat and read back
// by every later run, so rows are never reordered, removed or deduplicated:
// IVB stands at rows 28 and 198, and the lookup always finds row 28.
#include "playerlist/fidecodes.h"

#include <cstdint>

// Row n of the table is element n - 1, as the trailing numbers show. The array length is fixed by
// FIDECODES_COUNT, so adding a row means raising that constant too. New rows can go only at the
// end, because every stored row number must keep its meaning. A country name may appear under two
// codes (Belize at 20 and 21, Romania at 149 and 150); each code is its own row. code_rows keeps
// each row number in a uint8_t, so it cannot hold rows past 255.
const tfidecode fidecodes[FIDECODES_COUNT] = {
    {"AFG", "Afghanistan"},                                          // 1
    {"ALB", "Albania"},                                              // 2
    {"ALG", "Algeria"},                                              // 3
    {"AND", "Andorra"},                                              // 4
    {"ANG", "Angola"},                                               // 5
    {"ANT", "Antigua and Barbuda"},                                  // 6
    {"ARG", "Argentina"},                                            // 7
    {"ARM", "Armenia"},                                              // 8
    {"ARU", "Aruba"},                                                // 9
    {"ASE", "ASEAN"},                                                // 10
    {"AUS", "Australia"},                                            // 11
    {"AUT", "Austria"},                                              // 12
    {"AZE", "Azerbaijan"},                                           // 13
    {"BAH", "Bahamas"},                                              // 14
    {"BRN", "Bahrain"},                                              // 15
    {"BAN", "Bangladesh"},                                           // 16
    {"BAR", "Barbados"},                                             // 17
    {"BLR", "Belarus"},                                              // 18
    {"BEL", "Belgium"},                                              // 19
    {"BIZ", "Belize"},                                               // 20
    {"BLZ", "Belize"},                                               // 21
    {"BER", "Bermuda"},                                              // 22
    {"BHU", "Bhutan"},                                               // 23
    {"BOL", "Bolivia"},                                              // 24
    {"BIH", "Bosnia and Herzegovina"},                               // 25
    {"BOT", "Botswana"},                                             // 26
    {"BRA", "Brazil"},                                               // 27
    {"IVB", "British Virgin Islands"},                               // 28
    {"BRU", "Brunei Darussalam"},                                    // 29
    {"BUL", "Bulgaria"},                                             // 30
    {"BUR", "Burkina Faso"},                                         // 31
    {"BDI", "Burundi"},                                              // 32
    {"CAM", "Cambodia"},                                             // 33
    {"CMR", "Cameroon"},                                             // 34
    {"CAN", "Canada"},                                               // 35
    {"CAF", "Central African Republic"},                             // 36
    {"CHI", "Chile"},                                                // 37
    {"CHN", "China"},                                                // 38
    {"TPE", "Chinese Taipei"},                                       // 39
    {"COL", "Colombia"},                                             // 40
    {"COM", "Comoros"},                                              // 41
    {"CGO", "Congo"},                                                // 42
    {"CRC", "Costa Rica"},                                           // 43
    {"CRO", "Croatia"},                                              // 44
    {"CUB", "Cuba"},                                                 // 45
    {"CYP", "Cyprus"},                                               // 46
    {"CZE", "Czech Republic"},                                       // 47
    {"CSR", "Czechoslovakia"},                                       // 48
    {"DEN", "Denmark"},                                              // 49
    {"DJI", "Djibouti"},                                             // 50
    {"DOM", "Dominican Republic"},                                   // 51
    {"GDR", "East Germany"},                                         // 52
    {"ECU", "Ecuador"},                                              // 53
    {"EGY", "Egypt"},                                                // 54
    {"ESA", "El Salvador"},                                          // 55
    {"ENG", "England"},                                              // 56
    {"ERI", "Eritrea"},                                              // 57
    {"EST", "Estonia"},                                              // 58
    {"ETH", "Ethiopia"},                                             // 59
    {"FAI", "Faroe Islands"},                                        // 60
    {"FIJ", "Fiji"},                                                 // 61
    {"FIN", "Finland"},                                              // 62
    {"MKD", "Former YUG Rep of Macedonia"},                          // 63
    {"FRA", "France"},                                               // 64
    {"GAB", "Gabon"},                                                // 65
    {"GAM", "Gambia"},                                               // 66
    {"GEO", "Georgia"},                                              // 67
    {"GER", "Germany"},                                              // 68
    {"GHA", "Ghana"},                                                // 69
    {"GBR", "Great Britain"},                                        // 70
    {"GRE", "Greece"},                                               // 71
    {"GUM", "Guam"},                                                 // 72
    {"GUA", "Guatemala"},                                            // 73
    {"GCI", "Guernsey"},                                             // 74
    {"GBG", "Guernsey-Jersey"},                                      // 75
    {"GUY", "Guyana"},                                               // 76
    {"HAI", "Haiti"},                                                // 77
    {"HON", "Honduras"},                                             // 78
    {"HKG", "Hong Kong"},                                            // 79
    {"HUN", "Hungary"},                                              // 80
    {"ISL", "Iceland"},                                              // 81
    {"IND", "India"},                                                // 82
    {"INA", "Indonesia"},                                            // 83
    {"IRI", "Iran"},                                                 // 84
    {"IRQ", "Iraq"},                                                 // 85
    {"IRL", "Ireland"},                                              // 86
    {"ISR", "Israel"},                                               // 87
    {"ITA", "Italy"},                                                // 88
    {"CIV", "Ivory Coast"},                                          // 89
    {"JAM", "Jamaica"},                                              // 90
    {"JPN", "Japan"},                                                // 91
    {"JCI", "Jersey"},                                               // 92
    {"JOR", "Jordan"},                                               // 93
    {"KAZ", "Kazakhstan"},                                           // 94
    {"KEN", "Kenya"},                                                // 95
    {"KOS", "Kosovo"},                                               // 96
    {"KUW", "Kuwait"},                                               // 97
    {"KGZ", "Kyrgyzstan"},                                           // 98
    {"LAO", "Laos"},                                                 // 99
    {"LAT", "Latvia"},                                               // 100
    {"LIB", "Lebanon"},                                              // 101
    {"LES", "Lesotho"},                                              // 102
    {"LBR", "Liberia"},                                              // 103
    {"LBA", "Libya"},                                                // 104
    {"LIE", "Liechtenstein"},                                        // 105
    {"LTU", "Lithuania"},                                            // 106
    {"LUX", "Luxembourg"},                                           // 107
    {"MAC", "Macau"},                                                // 108
    {"MAD", "Madagascar"},                                           // 109
    {"MAW", "Malawi"},                                               // 110
    {"MAS", "Malaysia"},                                             // 111
    {"MDV", "Maldives"},                                             // 112
    {"MLI", "Mali"},                                                 // 113
    {"MLT", "Malta"},                                                // 114
    {"MAU", "Mauritania"},                                           // 115
    {"MTN", "Mauritania"},                                           // 116
    {"MRI", "Mauritius"},                                            // 117
    {"MEX", "Mexico"},                                               // 118
    {"MDA", "Moldova"},                                              // 119
    {"MNE", "Montenegro"},                                           // 120
    {"MNC", "Monaco"},                                               // 121
    {"MGL", "Mongolia"},                                             // 122
    {"MAR", "Morocco"},                                              // 123
    {"MOZ", "Mozambique"},                                           // 124
    {"MYA", "Myanmar"},                                              // 125
    {"NAM", "Namibia"},                                              // 126
    {"NRU", "Nauru"},                                                // 127
    {"NEP", "Nepal"},                                                // 128
    {"NED", "Netherlands"},                                          // 129
    {"AHO", "Netherlands Antilles"},                                 // 130
    {"NZL", "New Zealand"},                                          // 131
    {"NCA", "Nicaragua"},                                            // 132
    {"NGR", "Nigeria"},                                              // 133
    {"NRD", "Nordic Team"},                                          // 134
    {"NOR", "Norway"},                                               // 135
    {"OMA", "Oman"},                                                 // 136
    {"PAK", "Pakistan"},                                             // 137
    {"PLW", "Palau"},                                                // 138
    {"PLE", "Palestine"},                                            // 139
    {"PAN", "Panama"},                                               // 140
    {"PNG", "Papua New Guinea"},                                     // 141
    {"PAR", "Paraguay"},                                             // 142
    {"PER", "Peru"},                                                 // 143
    {"PHI", "Philippines"},                                          // 144
    {"POL", "Poland"},                                               // 145
    {"POR", "Portugal"},                                             // 146
    {"PUR", "Puerto Rico"},                                          // 147
    {"QAT", "Qatar"},                                                // 148
    {"ROM", "Romania"},                                              // 149
    {"ROU", "Romania"},                                              // 150
    {"RWA", "Rwanda"},                                               // 151
    {"RUS", "Russia"},                                               // 152
    {"SAA", "Saarland"},                                             // 153
    {"SMR", "San Marino"},                                           // 154
    {"STP", "Sao Tome and Principe"},                                // 155
    {"KSA", "Saudi Arabia"},                                         // 156
    {"SCO", "Scotland"},                                             // 157
    {"SEN", "Senegal"},                                              // 158
    {"SRB", "Serbia"},                                               // 159
    {"SEY", "Seychelles"},                                           // 160
    {"SLE", "Sierra Leone"},                                         // 161
    {"SIN", "Singapore"},                                            // 162
    {"SVK", "Slovakia"},                                             // 163
    {"SLO", "Slovenia"},                                             // 164
    {"SOL", "Solomon Islands"},                                      // 165
    {"SOM", "Somalia"},                                              // 166
    {"RSA", "South Africa"},                                         // 167
    {"KOR", "South Korea"},                                          // 168
    {"SSD", "South Sudan"},                                          // 169
    {"URS", "Soviet Union"},                                         // 170
    {"ESP", "Spain"},                                                // 171
    {"SRI", "Sri Lanka"},                                            // 172
    {"SUD", "Sudan"},                                                // 173
    {"SUR", "Suriname"},                                             // 174
    {"SWZ", "Swaziland"},                                            // 175
    {"SWE", "Sweden"},                                               // 176
    {"SUI", "Switzerland"},                                          // 177
    {"SYR", "Syria"},                                                // 178
    {"TJK", "Tajikistan"},                                           // 179
    {"TAN", "Tanzania"},                                             // 180
    {"THA", "Thailand"},                                             // 181
    {"TLS", "Timor-Leste"},                                          // 182
    {"TOG", "Togo"},                                                 // 183
    {"TTO", "Trinidad and Tobago"},                                  // 184
    {"TUN", "Tunisia"},                                              // 185
    {"TUR", "Turkey"},                                               // 186
    {"TKM", "Turkmenistan"},                                         // 187
    {"ISV", "US Virgin Islands"},                                    // 188
    {"UGA", "Uganda"},                                               // 189
    {"UKR", "Ukraine"},                                              // 190
    {"UAE", "United Arab Emirates"},                                 // 191
    {"USA", "United States of America"},                             // 192
    {"URU", "Uruguay"},                                              // 193
    {"UZB", "Uzbekistan"},                                           // 194
    {"VEN", "Venezuela"},                                            // 195
    {"VIE", "Vietnam"},                                              // 196
    {"VIR", "Virgin Islands"},                                       // 197
    {"IVB", "British Virgin Islands"},                               // 198
    {"WLS", "Wales"},                                                // 199
    {"YEM", "Yemen"},                                                // 200
    {"YUG", "Yugoslavia"},                                           // 201
    {"ZAI", "Zair"},                                                 // 202
    {"ZAM", "Zambia"},                                               // 203
    {"ZIM", "Zimbabwe"},                                             // 204
    {"IBC", "International Braille Chess Association"},              // 205
    {"ICS", "International Committee of Silent Chess"},              // 206
    {"IPC", "International Physically Disabled Chess Association"},  // 207
    {"FID", "FIDE licensed"},                                        // 208
};

namespace {

// Row of each three-capital code, the first row where codes repeat: the
// same answer as comparing the rows in order, without the scan (the import
// asks once per player). Every code of the table is three capitals A-Z.
struct code_rows {
  // Holds one byte for each of the 26 * 26 * 26 = 17576 possible three-capital codes. The array
  // starts as all zeros, so a code that no row uses answers 0, the "none" row.
  uint8_t row[26 * 26 * 26] = {};
  // Built once, on the first call to federation_index. After that, a lookup is one index into this
  // array.
  code_rows() {
    // The rows are filled from last to first, so when a code repeats, the lower row is written
    // last and wins. For IVB, row 198 is stored first and row 28 then overwrites it. This gives
    // the same result as a forward scan that stops at the first match.
    for (int r = FIDECODES_COUNT; r >= 1; --r)
      row[slot(fidecodes[r - 1].code)] = static_cast<uint8_t>(r);
  }
  // Reads the three letters as a base-26 number with A = 0. For example, "AFG" gives (0 * 26 + 5)
  // * 26 + 6 = 136, and "ZZZ" gives 17575, the last slot. The caller must pass at least three
  // characters, each in A-Z; nothing here checks that.
  static int slot(std::string_view code) {
    // Only the first three characters are used; a longer string would map to the same slot as its
    // prefix, which is why federation_index checks the length first.
    return ((code[0] - 'A') * 26 + (code[1] - 'A')) * 26 + (code[2] - 'A');
  }
};

// Accepts only the 26 ASCII capitals. Lower-case letters, digits and all other characters are
// rejected, so slot() is only ever given letters 0..25.
bool is_capital(char c) {
  // Both bounds are needed. A byte below 'A' would give a negative letter value in slot(), and one
  // above 'Z' would give a value past 25. Either way the index would fall outside the array.
  return c >= 'A' && c <= 'Z';
}

}  // namespace

// Finds the row number for a code with one array read instead of a scan of 208 rows. The result is
// the first matching row, or 0 when no row matches.
int federation_index(std::string_view code) {
  // This function-local static is built on the first call and then reused. C++ makes that first
  // initialization happen once, even if several threads call at the same time. Callers that never
  // ask for a row never pay for building the 17576-byte array.
  static const code_rows rows;
  // The whole string must be exactly three capitals; anything else answers 0 without reaching
  // slot(). The match is case-sensitive, so "ger" and "GERM" both give 0, while "GER" gives 68.
  if (code.size() != 3 || !is_capital(code[0]) || !is_capital(code[1]) || !is_capital(code[2])) {
    // 0 is also what the array holds for a well-formed code that is in no row. Callers therefore
    // cannot tell a malformed code from an unknown one.
    return 0;
  }
  // Worked example: "GER" gives slot (6 * 26 + 4) * 26 + 17 = 4177, where row 68 was stored. The
  // uint8_t converts to an int in 0..208.
  return rows.row[code_rows::slot(code)];
}

// Maps a row number back to its code, the reverse of federation_index for most rows. For a
// repeated code the round trip does not return the same row: row 198 gives "IVB", and "IVB" gives
// back row 28.
std::string_view federation_code(int row) {
  // Row 0, which stands for "no federation", and every number outside 1..208 give an empty view.
  // Callers can therefore pass a stored row number without checking it first.
  if (row < 1 || row > FIDECODES_COUNT) return {};
  // The view points into a string literal, so it stays valid for the whole run of the program. Its
  // length is found by scanning for the terminating zero, which gives three for every row.
  return fidecodes[row - 1].code;
}
