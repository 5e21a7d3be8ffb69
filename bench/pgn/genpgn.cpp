// genpgn: writes a PGN file of generated games for the PGN benchmark.
//   genpgn OUT.pgn [--games N] [--min-moves A] [--max-moves B] [--seed S]
// Each game has the seven roster tags, Elo ratings and an ECO code, with
// values drawn from pools the size of a large database's (thousands of
// events, tens of thousands of players, a few of them with names in UTF-8
// outside ASCII), and A-B moves (default 40-80 half-moves, i.e. 20-40 moves
// a side) in export form: lines of at most 79 characters, a blank line
// after the tags and after the movetext. The moves are legal: both sides
// manoeuvre their knights within their own half of the board, where no
// knight can attack the other king, so any PGN tool that checks moves
// accepts them. The output depends only on the arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// xorshift64*: the same numbers on every platform.
struct rng {
  uint64_t state;
  uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

const char* const SYLLABLES[] = {"ka",  "ro", "vi", "len", "mar",  "to",  "san", "de",
                                 "bor", "ni", "ol", "sha", "pe",   "tri", "gu",  "an",
                                 "el",  "mi", "ko", "ra",  "sten", "ber", "har", "lu",
                                 "dim", "so", "va", "ne",  "lo",   "fi"};
const char* const UTF8_NAMES[] = {"M\xC3\xBCller",
                                  "\xC3\x96zt\xC3\xBCrk",
                                  "Nov\xC3\xA1k",
                                  "Jovanovi\xC4\x87",
                                  "\xC5\x9E"
                                  "ahin",
                                  "\xD0\x9E\xD1\x80\xD0\xBB\xD0\xBE\xD0\xB2",
                                  "\xE7\x8E\x8B",
                                  "Ferr\xC3\xA1ndez"};
const char* const CITIES[] = {"Bergen NOR", "Tula RUS",  "Lyon FRA",  "Porto POR",
                              "Aarhus DEN", "Brno CZE",  "Kazan RUS", "Graz AUT",
                              "Leon ESP",   "Split CRO", "Riga LAT",  "Gent BEL",
                              "Basel SUI",  "Cork IRL",  "Turin ITA", "Lodz POL"};
const char* const EVENT_KINDS[] = {"Open", "Cup", "Championship", "Memorial", "Festival", "Rapid"};
const char* const RESULTS[] = {"1-0", "0-1", "1/2-1/2"};

std::string capitalised(std::string word) {
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
  return word;
}

std::string made_word(rng& r, int syllables) {
  std::string word;
  for (int i = 0; i < syllables; ++i) word += SYLLABLES[r.below(30)];
  return capitalised(word);
}

// Player k of the pool: "Surname, Forename" (one in 50 with a UTF-8 surname).
std::string player(int k) {
  rng r{static_cast<uint64_t>(k) * 7919 + 17};
  std::string surname = k % 50 == 0 ? std::string(UTF8_NAMES[r.below(8)]) + made_word(r, 1)
                                    : made_word(r, 2 + r.below(2));
  return surname + ", " + made_word(r, 1 + r.below(2));
}

std::string event(int k) {
  rng r{static_cast<uint64_t>(k) * 104729 + 5};
  return made_word(r, 2) + " " + EVENT_KINDS[r.below(6)];
}

// Knights of one side: the squares 0-63 (a1 = 0) they stand on, and the
// squares they may use (their own half, where nothing else stands).
struct side {
  int knight[2];
  bool usable[64];
};

bool knight_step(int from, int to) {
  int df = std::abs(from % 8 - to % 8), dr = std::abs(from / 8 - to / 8);
  return (df == 1 && dr == 2) || (df == 2 && dr == 1);
}

std::string square_name(int sq) {
  return std::string(1, static_cast<char>('a' + sq % 8)) + static_cast<char>('1' + sq / 8);
}

// One knight move of `s` in SAN, with a file or rank when both knights reach the square.
std::string knight_move(rng& r, side& s) {
  for (;;) {
    int which = r.below(2);
    int from = s.knight[which], other = s.knight[1 - which];
    int targets[8], n = 0;
    for (int to = 0; to < 64; ++to)
      if (s.usable[to] && to != other && knight_step(from, to)) targets[n++] = to;
    if (n == 0) continue;
    int to = targets[r.below(n)];
    std::string san = "N";
    if (knight_step(other, to))
      san += from % 8 != other % 8 ? static_cast<char>('a' + from % 8)
                                   : static_cast<char>('1' + from / 8);
    san += square_name(to);
    s.knight[which] = to;
    return san;
  }
}

void game_moves(rng& r, int plies, const char* result, std::string& out) {
  side white{{1, 6}, {}}, black{{57, 62}, {}};
  for (int sq = 16; sq < 32; ++sq) white.usable[sq] = true;  // ranks 3-4
  for (int sq = 32; sq < 48; ++sq) black.usable[sq] = true;  // ranks 5-6
  white.usable[1] = white.usable[6] = black.usable[57] = black.usable[62] = true;
  std::string line;
  auto put = [&](const std::string& token) {
    if (!line.empty() && line.size() + 1 + token.size() > 79) {
      out += line;
      out += '\n';
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += token;
  };
  for (int ply = 0; ply < plies; ++ply) {
    if (ply % 2 == 0) put(std::to_string(ply / 2 + 1) + ".");
    put(knight_move(r, ply % 2 == 0 ? white : black));
  }
  put(result);
  out += line;
  out += '\n';
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: genpgn OUT.pgn [--games N] [--min-moves A] [--max-moves B] [--seed S]\n");
    return 2;
  }
  long long games = 1000000;
  int min_plies = 40, max_plies = 80;
  uint64_t seed = 1;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--games"))
      games = std::atoll(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--min-moves"))
      min_plies = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--max-moves"))
      max_plies = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--seed"))
      seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  if (games < 0 || min_plies < 1 || max_plies < min_plies) {
    std::fprintf(stderr, "genpgn: bad arguments\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  rng r{seed * 0x9E3779B97F4A7C15ULL + 1};
  const int players = 60000, events = 8000;
  std::string text;
  for (long long g = 0; g < games; ++g) {
    int e = r.below(events);
    rng er{static_cast<uint64_t>(e) + 99};
    const char* result = RESULTS[r.below(3)];
    char date[16];
    std::snprintf(date, sizeof date, "%04d.%02d.%02d", 1990 + er.below(35), 1 + er.below(12),
                  1 + r.below(28));
    text.clear();
    text += "[Event \"" + event(e) + "\"]\n";
    text += std::string("[Site \"") + CITIES[er.below(16)] + "\"]\n";
    text += std::string("[Date \"") + date + "\"]\n";
    text += "[Round \"" + std::to_string(1 + r.below(11)) + "\"]\n";
    text += "[White \"" + player(r.below(players)) + "\"]\n";
    text += "[Black \"" + player(r.below(players)) + "\"]\n";
    text += std::string("[Result \"") + result + "\"]\n";
    text += "[WhiteElo \"" + std::to_string(1800 + r.below(1000)) + "\"]\n";
    text += "[BlackElo \"" + std::to_string(1800 + r.below(1000)) + "\"]\n";
    text += std::string("[ECO \"") + static_cast<char>('A' + r.below(5)) +
            std::to_string(r.below(10)) + std::to_string(r.below(10)) + "\"]\n\n";
    game_moves(r, min_plies + r.below(max_plies - min_plies + 1), result, text);
    text += '\n';
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size()) {
      std::perror(argv[1]);
      return 1;
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
