// Monthly standard lists: the combined list's rated players, month by month.
#include "genmonthly.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

// Upper case for the rating column ("JAN" + "23" in the header) and, lowered, for the file name;
// indexed 0 to 11 by month % 12.
constexpr const char* MONTHS[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Where the fields begin, as the monthly header names them.
constexpr size_t NAME = 15, FED = 76, SEX = 80, TIT = 84, WTIT = 89, OTIT = 94, FOA = 109,
                 RATING = 113, GAMES = 119, K = 124, BDAY = 128, FLAG = 134, WIDTH = 138;

// splitmix64, seeded per player: his months do not depend on the others'.
struct mixer {
  // The only state: each next() adds a fixed step to it, so any value drawn depends only on the
  // seed and on how many draws came before it.
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Scales the top 32 bits into 0..n-1 by multiplying rather than by %: top bits of 0x80000000
  // with n 1000 give 500, and n 0 always gives 0.
  uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) * n >> 32); }
  // True for per_mille draws out of 1000, so chance(50) holds one time in twenty.
  bool chance(uint32_t per_mille) { return below(1000) < per_mille; }
};

// Overwrites at most `width` characters from `at` and cuts longer text, so the line keeps its
// length; shorter text leaves the rest of the field as it was, which is why lines start as spaces.
void put(std::string& line, size_t at, size_t width, std::string_view text) {
  line.replace(at, std::min(width, text.size()), text.substr(0, std::min(width, text.size())));
}

// Zero and negative values leave the field blank.
void put_number(std::string& line, size_t at, size_t width, int64_t value) {
  if (value > 0) put(line, at, width, std::to_string(value));
}

// The next higher title of the list's ladder, for a player who gains one.
std::string promoted(const std::string& title, bool woman) {
  if (title.empty()) return woman ? "WFM" : "FM";
  if (title == "CM" || title == "WCM") return title == "CM" ? "FM" : "WFM";
  if (title == "FM") return "IM";
  if (title == "WFM") return "WIM";
  if (title == "WIM") return "WGM";
  if (title == "IM") return "GM";
  // GM, WGM and any title not on this ladder stay as they are.
  return title;
}

}  // namespace

// The field starts above follow this header's spacing, so changing it means moving them too; the
// month column name is five characters ("JAN23").
std::string monthly_header(const std::string& rating_column) {
  return "ID Number      Name                                                         Fed Sex Tit  "
         "WTit OTit           FOA " +
         rating_column + " Gms  K   B-day Flag";
}

// Opens every month's file before generating anyone, so a file that cannot be created fails early;
// then takes the players once, appends each rated one's row to every month he is present in, and
// at the end writes out and closes each file.
bool generate_monthly_lists(const genlist_options& list, const monthly_options& options,
                            const std::string& folder, monthly_summary& summary,
                            std::string& message) {
  const std::string eol = list.crlf ? "\r\n" : "\n";
  struct month_file {
    std::string path;
    std::ofstream out;
    std::string chunk;
  };
  // Entry m is the file for the m-th month counted from first_month.
  std::vector<std::unique_ptr<month_file>> files;
  for (int m = 0; m < options.months; ++m) {
    // Counts months from January of first_year: first_month 11 and m 3 give index 13, year
    // first_year + 1, month 1, February.
    const int index = options.first_month - 1 + m;
    const int year = options.first_year + index / 12, month = index % 12;
    // Two-digit year with its leading zero: 2005 gives 105 and then "05"; 2023 gives "23".
    const std::string yy = std::to_string(year % 100 + 100).substr(1);
    std::string lower = MONTHS[month];
    // Moves the upper-case letters to lower case, so "JAN" names the file standard_jan23frl.txt.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    auto f = std::make_unique<month_file>();
    f->path = folder + "/standard_" + lower + yy + "frl.txt";
    // Binary keeps the chosen line ends byte for byte; trunc replaces an older file of the same
    // name.
    f->out.open(f->path, std::ios::binary | std::ios::trunc);
    if (!f->out) {
      message = "cannot create " + f->path;
      return false;
    }
    // The header opens the chunk and goes out with the first flush, so it is counted in
    // summary.bytes.
    f->chunk = monthly_header(MONTHS[month] + yy) + eol;
    files.push_back(std::move(f));
  }
  // Write errors are not checked here; the stream keeps its failed state until the check after
  // close.
  auto flush = [&](month_file& f) {
    f.out.write(f.chunk.data(), static_cast<std::streamsize>(f.chunk.size()));
    summary.bytes += static_cast<int64_t>(f.chunk.size());
    f.chunk.clear();
  };
  int64_t rated = 0;
  generate_players(list, [&](const genlist_player& p) {
    // Players without a standard rating are in no monthly list.
    if (p.standard <= 0) return true;
    // Once options.rated players have been taken, every later player gets false.
    if (options.rated > 0 && rated >= options.rated) return false;
    ++rated;
    // The draws below must keep their order: moving, adding or removing one changes every later
    // value of this player for the same seed.
    mixer r{static_cast<uint64_t>(p.fide_id) * 0x2545F4914F6CDD1Dull + list.seed};
    const bool woman = p.sex == 'F', inactive = p.flag.find('i') != std::string::npos;
    // One in twenty joins in a later month, one in forty is away for a while.
    const int joins =
        r.chance(50) ? static_cast<int>(r.below(static_cast<uint32_t>(options.months))) : 0;
    const int away_from =
        r.chance(25) ? static_cast<int>(r.below(static_cast<uint32_t>(options.months))) : -1;
    // The absence lasts 1 to 4 months and may run past the last one: away_from 5 and a draw of 2
    // give away_to 8, leaving out months 5 to 7. Without an absence both are -1 and no month
    // matches.
    const int away_to = away_from < 0 ? -1 : away_from + 1 + static_cast<int>(r.below(4));
    // One in a hundred gains a title in some month.
    const int promoted_in =
        r.chance(10) ? static_cast<int>(r.below(static_cast<uint32_t>(options.months))) : -1;
    int rating = p.standard;
    // The fields that stay the same every month are filled once; each month copies this line and
    // adds title, rating, games and K.
    std::string line(WIDTH, ' ');
    put_number(line, 0, 15, p.fide_id);
    put(line, NAME, 60, p.name);
    put(line, FED, 3, p.federation);
    line[SEX] = p.sex;
    put(line, WTIT, 4, p.women_title);
    put(line, OTIT, 14, p.other_titles);
    put(line, FOA, 3, p.foa);
    put_number(line, BDAY, 4, p.birth_year);
    put(line, FLAG, 4, p.flag);
    for (int m = 0; m < options.months; ++m) {
      // An active player's rating moves in about a third of the months.
      if (m > 0 && !inactive && r.chance(330)) {
        // A change of -30 to +30, floored at 1000; it is drawn also in months the player is
        // absent, so he comes back with the drifted rating.
        rating += static_cast<int>(r.below(61)) - 30;
        rating = std::max(rating, 1000);
      }
      // No row before the month he joins or during his absence.
      if (m < joins || (m >= away_from && m < away_to)) continue;
      // Only players present in the first month count, as monthly_summary.players says.
      if (m == 0) ++summary.players;
      std::string row = line;
      // From promoted_in on, the title column holds the next title of the ladder; the women's
      // title column keeps p.women_title.
      const std::string title =
          promoted_in >= 0 && m >= promoted_in ? promoted(p.title, woman) : p.title;
      put(row, TIT, 4, title);
      put(row, RATING, 5, std::to_string(rating));
      // Inactive players get 0, which leaves the games column blank, as does a draw of 0 for the
      // others (0 to 11).
      put_number(row, GAMES, 4, inactive ? 0 : static_cast<int64_t>(r.below(12)));
      put_number(row, K, 3, p.standard_k);
      month_file& f = *files[static_cast<size_t>(m)];
      f.chunk += row;
      f.chunk += eol;
      // Writes out at 1 MiB (1,048,576 bytes), so a month's text does not keep growing in memory.
      if (f.chunk.size() >= (1 << 20)) flush(f);
    }
    return true;
  });
  // Each file gets its last chunk, the bare header for a month without rows.
  for (auto& f : files) {
    flush(*f);
    f->out.close();
    // Checked after close, so a failure of any earlier write or of the final flush shows here too.
    if (!f->out) {
      message = "writing " + f->path + " failed";
      return false;
    }
  }
  return true;
}
