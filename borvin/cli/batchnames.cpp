// The batch's names as the host sees them.
#include "cli/batchnames.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "pgn/pgn.h"

namespace {

// Digits, not all zeros: the plug-in reads such a value as an identifier
// (one too large for the list included).
bool holds_identifier(std::string_view value) {
  if (value.empty()) return false;
  bool nonzero = false;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
    nonzero = nonzero || c != '0';
  }
  return nonzero;
}

// Which sides of a game carry an identifier: bit 0 White, bit 1 Black.
unsigned identified_sides(const TGameRec& game) {
  unsigned sides = 0;
  const int32_t count = dyn_length(game.tags);
  for (int32_t slot = ROSTER_SLOTS; slot < count; ++slot) {
    std::string_view name = host_text(game.tags[slot].name);
    if (name.size() != 9 || name.substr(5) != "FIDE") continue;
    unsigned bit = name.substr(0, 5) == "White" ? 1 : name.substr(0, 5) == "Black" ? 2 : 0;
    if (bit && holds_identifier(host_text(game.tags[slot].value))) sides |= bit;
  }
  return sides;
}

}  // namespace

void collect_batch_names(const gametable& table, batch_names& out) {
  out = batch_names{};
  const int32_t games = game_count(table);
  std::unordered_map<std::string_view, uint32_t> index;
  std::vector<batch_name> met;  // in the order first met
  std::vector<std::pair<uint32_t, batch_place>> open;
  index.reserve(static_cast<size_t>(games) / 4 + 16);
  open.reserve(static_cast<size_t>(games) * 2);
  const char* last_text = nullptr;  // equal names often share one host string
  uint32_t last_index = 0;
  for (int32_t row = 0; row < games; ++row) {
    const TGameRec& game = table.games[row];
    unsigned identified = identified_sides(game);
    for (uint8_t side = 0; side < 2; ++side) {
      const char* text = game.tags[side == 0 ? SLOT_WHITE : SLOT_BLACK].value;
      std::string_view name = host_text(text);
      if (name.substr(0, 9) == "Anonymous") continue;
      uint32_t at;
      if (text && text == last_text) {
        at = last_index;
      } else {
        auto [it, added] = index.try_emplace(name, static_cast<uint32_t>(met.size()));
        if (added) met.push_back(batch_name{name, batch_place{row, side}, 0, 0});
        at = it->second;
        last_text = text;
        last_index = at;
      }
      if (!(identified & (1u << side))) open.emplace_back(at, batch_place{row, side});
    }
  }
  // The batch's order: byte by byte, unsigned (string_view compares so).
  std::vector<uint32_t> order(met.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return met[a].name < met[b].name; });
  std::vector<uint32_t> rank(met.size());
  for (uint32_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  // The open places grouped by name, each group in row order.
  std::vector<uint32_t> counts(met.size() + 1, 0);
  for (const auto& place : open) ++counts[rank[place.first] + 1];
  std::partial_sum(counts.begin(), counts.end(), counts.begin());
  out.open_places.resize(open.size());
  std::vector<uint32_t> next(counts.begin(), counts.end() - 1);
  for (const auto& place : open) out.open_places[next[rank[place.first]]++] = place.second;
  out.names.reserve(met.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    batch_name entry = met[order[i]];
    entry.open_begin = counts[i];
    entry.open_end = counts[i + 1];
    out.names.push_back(entry);
  }
}

bool is_anonymous_name(std::string_view name) {
  static constexpr std::string_view word = "anonymous";
  if (name.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

std::string open_sides_text(const batch_names& names, const batch_name& name) {
  std::string text;
  for (uint32_t i = name.open_begin; i < name.open_end; ++i) {
    const batch_place& place = names.open_places[i];
    if (!text.empty()) text += ' ';
    text += std::to_string(place.row);
    text += place.side == 0 ? 'W' : 'B';
  }
  return text;
}

std::string name_as_in_file(const gametable& table, const std::string& path,
                            const batch_name& name) {
  if (table.encoding == text_encoding::cp1251) return cp1251_to_utf8(name.name);
  // In a UTF-8 or Windows-1252 file the name the plug-in saw may be folded
  // (Hübner as Huebner) or hold '?' for a character Windows-1251 lacks: the
  // game's own spelling is read from the file.
  std::string fallback = cp1251_to_utf8(name.name);
  const auto row = static_cast<size_t>(name.first.row);
  if (row >= table.offsets.size() || row >= table.tag_lengths.size()) return fallback;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fallback;
  std::string section(table.tag_lengths[row], '\0');
  ssize_t got = ::pread(fd, section.data(), section.size(), static_cast<off_t>(table.offsets[row]));
  ::close(fd);
  if (got != static_cast<ssize_t>(section.size())) return fallback;
  // The game's first tag of the side's name, as the table took it.
  const std::string_view wanted = name.first.side == 0 ? "White" : "Black";
  std::string_view rest(section);
  std::vector<pgn_tag_pair> pairs;
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] != '[') continue;
    bool repaired = false;
    std::string message;
    if (!parse_tag_line(line, pairs, repaired, message)) continue;
    for (const pgn_tag_pair& pair : pairs)
      if (pair.tag.name == wanted)
        return file_text_to_cp1251(pair.tag.value, table.encoding) == name.name &&
                       (table.encoding != text_encoding::utf8 || is_utf8(pair.tag.value))
                   ? file_text_to_utf8(pair.tag.value, table.encoding)
                   : fallback;
  }
  return fallback;
}
