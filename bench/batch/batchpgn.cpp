// batchpgn: turns games from genpgn into a database for the batch benchmark
// by giving them players of a generated rating list, spelt as games spell
// them.
//   batchpgn IN.pgn LIST.txt OUT.pgn [--names N] [--fide-share P] [--seed S]
// Players are drawn from LIST.txt (genlist's layout: identifier in columns
// 1-15, name in 16-76); names with bytes outside ASCII are left out, so the
// file stays plain ASCII. Each chosen player is spelt as in the list
// ("Surname, Forenames"); about one in four also appears spelt another way:
// surname and initials ("Surname, F."), forename first ("Forenames
// Surname") or with a typo (two letters of the surname swapped). One name in
// a hundred is made up (in no list). Every White and Black tag of IN gets a
// name from these N spellings (default 150,000), uniformly; P percent of the
// sides (default 30) whose player is in the list also get his identifier as
// WhiteFIDE/BlackFIDE, and one side in 200 is "Anonymous". The rest of each
// game is copied as it is. With --dates FROM TO (YYYY-MM) each game's Date is
// drawn from those months instead, and --no-elo leaves out the Elo tags (the
// ratings-at-date benchmark). With --cyrillic every name is written in
// Cyrillic letters, in Windows-1251, by the reverse of the romanisation the
// plug-in searches by (Ivanov, Sergey as Иванов, Сергей), so the same
// players are sought from Russian spellings. The output depends only on the
// arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct rng {  // xorshift64*: the same numbers on every platform
  uint64_t state;
  uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  uint64_t below(uint64_t n) { return next() % n; }
};

struct list_player {
  int64_t id;
  std::string name;
};

struct spelling {
  std::string name;
  int64_t id;  // 0: a made-up name
};

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool plain_ascii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80 || c == '"' || c == '\\') return false;
  return true;
}

// "Surname, Forenames" spelt another way.
std::string variant(rng& r, const std::string& name) {
  size_t comma = name.find(", ");
  if (comma == std::string::npos) return name;
  std::string surname = name.substr(0, comma), forenames = name.substr(comma + 2);
  switch (r.below(3)) {
    case 0: {  // initials
      std::string initials;
      bool start = true;
      for (char c : forenames) {
        if (start && c != ' ') initials += std::string(1, c) + ".";
        start = c == ' ';
      }
      return surname + ", " + initials;
    }
    case 1:  // forename first
      return forenames + " " + surname;
    default: {  // a typo: two neighbouring letters of the surname swapped
      if (surname.size() < 4) return surname + "e, " + forenames;
      size_t at = 1 + r.below(surname.size() - 2);
      std::swap(surname[at], surname[at + 1]);
      return surname + ", " + forenames;
    }
  }
}

// `name` (ASCII) in Cyrillic letters, Windows-1251: the longest Latin
// spelling of a Cyrillic letter first (shch, then zh kh ts ch sh yu ya ye
// yo, then one letter); y after a vowel is й, else ы; other bytes stay.
std::string cyrillic(const std::string& name) {
  static const struct {
    const char* latin;
    const char* cp1251;  // lowercase
  } letters[] = {
      {"shch", "\xF9"}, {"zh", "\xE6"}, {"kh", "\xF5"}, {"ts", "\xF6"}, {"ch", "\xF7"},
      {"sh", "\xF8"},   {"yu", "\xFE"}, {"ya", "\xFF"}, {"ye", "\xE5"}, {"yo", "\xB8"},
      {"a", "\xE0"},    {"b", "\xE1"},  {"v", "\xE2"},  {"g", "\xE3"},  {"d", "\xE4"},
      {"e", "\xE5"},    {"z", "\xE7"},  {"i", "\xE8"},  {"k", "\xEA"},  {"l", "\xEB"},
      {"m", "\xEC"},    {"n", "\xED"},  {"o", "\xEE"},  {"p", "\xEF"},  {"r", "\xF0"},
      {"s", "\xF1"},    {"t", "\xF2"},  {"u", "\xF3"},  {"f", "\xF4"},  {"h", "\xF5"},
      {"c", "\xEA"},    {"j", "\xE9"},  {"q", "\xEA"},  {"w", "\xE2"},  {"x", "\xEA\xF1"},
  };
  auto vowel = [](char c) { return std::strchr("aeiouy", c) != nullptr; };
  std::string out;
  for (size_t i = 0; i < name.size();) {
    char c = name[i];
    const bool upper = c >= 'A' && c <= 'Z';
    const char lower = upper ? static_cast<char>(c + 32) : c;
    if (lower < 'a' || lower > 'z') {
      out += c;
      ++i;
      continue;
    }
    std::string rest;
    for (size_t k = i; k < name.size() && k < i + 4; ++k)
      rest += static_cast<char>(name[k] >= 'A' && name[k] <= 'Z' ? name[k] + 32 : name[k]);
    std::string letter;
    size_t used = 1;
    if (lower == 'y' && (rest.size() < 2 || !std::strchr("uaeo", rest[1]))) {
      letter = i > 0 && vowel(static_cast<char>(name[i - 1] | 0x20)) ? "\xE9" : "\xFB";
    } else {
      for (const auto& l : letters)
        if (rest.rfind(l.latin, 0) == 0) {
          letter = l.cp1251;
          used = std::strlen(l.latin);
          break;
        }
    }
    // The capital of a small letter of the code page: ё is 0xB8, Ё 0xA8.
    if (upper && !letter.empty())
      letter[0] = letter[0] == '\xB8' ? '\xA8' : static_cast<char>(letter[0] - 0x20);
    out += letter;
    i += used;
  }
  return out;
}

std::string made_up(rng& r) {
  static const char* const syllables[] = {"qu", "zor", "vex", "yl", "ox", "trab", "ung", "pim"};
  std::string s;
  for (int i = 0; i < 3; ++i) s += syllables[r.below(8)];
  s[0] = static_cast<char>(s[0] - 32);
  return s + ", " + (r.below(2) ? "Quentin" : "Xaver");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: batchpgn IN.pgn LIST.txt OUT.pgn [--names N] [--fide-share P] "
                 "[--seed S] [--dates FROM TO] [--no-elo] [--cyrillic]\n");
    return 2;
  }
  long long names = 150000;
  int fide_share = 30;
  uint64_t seed = 1;
  int from_year = 0, from_month = 0, to_year = 0, to_month = 0;
  bool no_elo = false, in_cyrillic = false;
  for (int i = 4; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--no-elo")) no_elo = true;
    if (!std::strcmp(argv[i], "--cyrillic")) in_cyrillic = true;
    if (!std::strcmp(argv[i], "--dates") && i + 2 < argc &&
        (std::sscanf(argv[i + 1], "%d-%d", &from_year, &from_month) != 2 ||
         std::sscanf(argv[i + 2], "%d-%d", &to_year, &to_month) != 2)) {
      std::fprintf(stderr, "batchpgn: --dates FROM TO, each YYYY-MM\n");
      return 2;
    }
  }
  const int first_month = from_year * 12 + from_month - 1;
  const int months = to_year * 12 + to_month - first_month;
  for (int i = 4; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--names")) names = std::atoll(argv[i + 1]);
    if (!std::strcmp(argv[i], "--fide-share")) fide_share = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--seed")) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  std::ifstream list(argv[2], std::ios::binary);
  if (!list) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<list_player> players;
  std::string line;
  std::getline(list, line);  // the header
  while (std::getline(list, line)) {
    if (line.size() < 76) continue;
    int64_t id = std::atoll(line.substr(0, 15).c_str());
    std::string name = trimmed(line.substr(15, 61));
    if (id > 0 && !name.empty() && plain_ascii(name)) players.push_back({id, name});
  }
  if (players.empty() || names < 1) {
    std::fprintf(stderr, "batchpgn: no players in %s\n", argv[2]);
    return 1;
  }
  rng r{seed * 0x9E3779B97F4A7C15ULL + 7};
  // N distinct spellings: many players of a list share their names, and a
  // spelling met again is not added twice.
  std::vector<spelling> pool;
  std::unordered_set<std::string> spelt;
  pool.reserve(static_cast<size_t>(names));
  auto add = [&](std::string name, int64_t id) {
    if (in_cyrillic) name = cyrillic(name);
    if (static_cast<long long>(pool.size()) < names && spelt.insert(name).second)
      pool.push_back({std::move(name), id});
  };
  for (long long tries = 0; static_cast<long long>(pool.size()) < names; ++tries) {
    if (tries > names * 20) {
      std::fprintf(stderr, "batchpgn: %s has too few distinct names\n", argv[2]);
      return 1;
    }
    if (r.below(100) == 0) {
      add(made_up(r), 0);
      continue;
    }
    const list_player& p = players[r.below(players.size())];
    add(p.name, p.id);
    if (r.below(4) == 0) add(variant(r, p.name), p.id);
  }

  std::ifstream in(argv[1], std::ios::binary);
  std::ofstream out(argv[3], std::ios::binary);
  if (!in || !out) {
    std::perror(!in ? argv[1] : argv[3]);
    return 1;
  }
  std::string fide_tags;
  rng dates{seed * 0x9E3779B97F4A7C15ULL + 11};  // apart from the names' draws
  while (std::getline(in, line)) {
    if (no_elo && (line.rfind("[WhiteElo \"", 0) == 0 || line.rfind("[BlackElo \"", 0) == 0))
      continue;
    if (months > 0 && line.rfind("[Date \"", 0) == 0) {
      const int m = first_month + static_cast<int>(dates.below(static_cast<uint64_t>(months)));
      char date[32];
      std::snprintf(date, sizeof date, "[Date \"%04d.%02d.%02d\"]", m / 12, m % 12 + 1,
                    1 + static_cast<int>(dates.below(28)));
      out << date << '\n';
      continue;
    }
    bool white = line.rfind("[White \"", 0) == 0, black = line.rfind("[Black \"", 0) == 0;
    if (white || black) {
      const char* side = white ? "White" : "Black";
      if (r.below(200) == 0) {
        out << '[' << side << " \"Anonymous\"]\n";
        continue;
      }
      const spelling& s = pool[r.below(pool.size())];
      out << '[' << side << " \"" << s.name << "\"]\n";
      if (s.id != 0 && static_cast<int>(r.below(100)) < fide_share)
        fide_tags += std::string("[") + side + "FIDE \"" + std::to_string(s.id) + "\"]\n";
      continue;
    }
    if (line.rfind("[Result \"", 0) == 0) {  // the identifiers after the names
      out << fide_tags;
      fide_tags.clear();
    }
    out << line << '\n';
  }
  if (!out.flush()) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
