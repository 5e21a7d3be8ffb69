// Conversions go through UTF-16 with the system's code page functions
// (code page 1251 named explicitly: the plug-in's text is Windows-1251
// whatever the system's ANSI code page).
#include "pgn/textcode.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "playerlist/letterforms.h"

namespace {

// Declared here so the conversions above its definition can call it; the definition further down
// sits in a second unnamed namespace of this file, which is the same namespace.
wstr to_utf16(UINT code_page, std::string_view text);

constexpr UINT CP_WINDOWS_1251 = 1251;
constexpr UINT CP_WINDOWS_1252 = 1252;

// OR-ing 0x20 folds an upper-case ASCII letter onto its lower case ('A' 0x41 becomes 'a' 0x61); a
// byte of 0x80 or more becomes at least 0xA0, past 'z', so it is never a letter.
bool is_ascii_letter(unsigned char c) {
  return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
}

// Windows-1251's byte for each UTF-16 unit it holds, built once from the
// code page (0 for a unit it lacks; NUL is ASCII and never looked up).
struct cp1251_bytes {
  WCHAR units[128] = {};
  // Each high byte 0x80..0xFF is converted alone, and its UTF-16 unit lands at index b - 0x80.
  cp1251_bytes() {
    for (int b = 0x80; b < 0x100; ++b) {
      const char byte = static_cast<char>(b);
      MultiByteToWideChar(CP_WINDOWS_1251, 0, &byte, 1, &units[b - 0x80], 1);
    }
  }
  // The byte of `unit`, or 0.
  unsigned char byte_of(WCHAR unit) const {
    // Linear search of the 128 units; index i maps back to byte 0x80 + i, so units[0x48] gives
    // 0xC8. A miss returns 0, which no high byte can be, so callers read it as "lacks".
    for (int i = 0; i < 128; ++i)
      if (units[i] == unit) return static_cast<unsigned char>(0x80 + i);
    return 0;
  }
};

}  // namespace

bool is_ascii(std::string_view bytes) {
  // Eight bytes at a time: none has its top bit set.
  size_t i = 0;
  // memcpy reads each group of eight bytes without an alignment requirement; the mask tests the
  // top bit of all eight at once.
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    if (word & 0x8080808080808080ULL) return false;
  }
  // The 0 to 7 bytes left over after the last full group.
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

bool is_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size(), i = 0;
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms; 0xF5 and
    // above fall to the rejecting else.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) lo = 0xA0;  // overlong
      if (c == 0xED) hi = 0x9F;  // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) lo = 0x90;  // overlong
      if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // Too few bytes left for the sequence: with i = n - 2 and extra 2, n - i is 2, so the text
    // ends inside the character.
    if (n - i <= extra) return false;
    // Only the second byte has a range narrowed by the lead byte; every later continuation byte
    // must be 0x80..0xBF.
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k <= extra; ++k)
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    i += extra + 1;
  }
  return true;
}

void vote_encoding(std::string_view value, uint64_t& latin, uint64_t& cyrillic) {
  const auto* p = reinterpret_cast<const unsigned char*>(value.data());
  const size_t n = value.size();
  for (size_t i = 0; i < n;) {
    // Digits, spaces and ASCII punctuation end a word and cast no vote.
    if (!is_ascii_letter(p[i]) && p[i] < 0x80) {
      ++i;
      continue;
    }
    size_t letters = 0, high = 0;
    bool between = false;
    const size_t start = i;
    for (; i < n && (is_ascii_letter(p[i]) || p[i] >= 0x80); ++i) {
      if (p[i] < 0x80) {
        ++letters;
        continue;
      }
      ++high;
      // Both neighbours must be ASCII letters inside this word (i > start keeps the left one in
      // it). "M\xFCller": 5 letters, 1 high byte, between letters, so Latin; a word of six high
      // bytes has 0 letters and votes Cyrillic.
      if (i > start && is_ascii_letter(p[i - 1]) && i + 1 < n && is_ascii_letter(p[i + 1]))
        between = true;
    }
    // A word of ASCII letters only casts no vote.
    if (high == 0) continue;
    if (between || letters > high) {
      ++latin;
    } else {
      ++cyrillic;
    }
  }
}

text_encoding single_byte_encoding(uint64_t latin, uint64_t cyrillic) {
  // No votes at all (0 against 0) elects Windows-1251.
  return latin > cyrillic ? text_encoding::cp1252 : text_encoding::cp1251;
}

std::string utf16_to_cp1251(wstr_view text) {
  // Built once, on the first call.
  static const cp1251_bytes table;
  std::string out;
  // Only a first guess: a letter folded to a form of several characters makes the output longer
  // than the input.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const WCHAR u = text[i];
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (unsigned char b = table.byte_of(u)) {
      out += static_cast<char>(b);
    } else if (const latin_form* row = find_latin_form(u)) {
      out += row->form;
    } else {
      // A surrogate pair is one character.
      if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] <= 0xDFFF)
        ++i;
      // A lone surrogate, or any other unit with no byte and no form, also becomes a single '?'.
      out += '?';
    }
  }
  return out;
}

std::string utf8_to_cp1251(std::string_view text) {
  // ASCII is the same bytes in both encodings, so the UTF-16 round trip is skipped.
  if (is_ascii(text)) return std::string(text);
  return utf16_to_cp1251(utf8_to_utf16(text));
}

std::string cp1252_to_cp1251(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  return utf16_to_cp1251(to_utf16(CP_WINDOWS_1252, text));
}

std::string cp1251_to_utf8(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  return utf16_to_utf8(ansi_to_utf16(text));
}

std::string file_text_to_cp1251(std::string_view bytes, text_encoding encoding) {
  if (encoding == text_encoding::utf8) return utf8_to_cp1251(bytes);
  if (encoding == text_encoding::cp1252) return cp1252_to_cp1251(bytes);
  // Both cp1251 and automatic pass the bytes through unchanged.
  return std::string(bytes);
}

std::string cp1251_to_file_text(std::string_view text, text_encoding encoding) {
  if (encoding == text_encoding::utf8) return cp1251_to_utf8(text);
  // Encodings other than utf8 and cp1252 (cp1251, automatic) return the text as it is.
  if (encoding != text_encoding::cp1252 || is_ascii(text)) return std::string(text);
  const wstr wide = ansi_to_utf16(text);
  // The first call, with no buffer, returns the size needed; a failure (n of 0 or less) yields an
  // empty string.
  int n = WideCharToMultiByte(CP_WINDOWS_1252, 0, wide.data(), static_cast<int>(wide.size()),
                              nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_WINDOWS_1252, 0, wide.data(), static_cast<int>(wide.size()), out.data(),
                        n, nullptr, nullptr);
  return out;
}

std::string file_text_to_utf8(std::string_view bytes, text_encoding encoding) {
  if (encoding == text_encoding::utf8 || is_ascii(bytes)) return std::string(bytes);
  if (encoding == text_encoding::cp1252) return utf16_to_utf8(to_utf16(CP_WINDOWS_1252, bytes));
  // Both cp1251 and automatic are read as Windows-1251.
  return cp1251_to_utf8(bytes);
}

std::string utf16_to_utf8(wstr_view text) {
  if (text.empty()) return {};
  // ASCII, as most names are, is the same characters in UTF-8.
  if (std::all_of(text.begin(), text.end(), [](WCHAR c) { return c < 0x80; }))
    return std::string(text.begin(), text.end());
  // Same two-call pattern as in cp1251_to_file_text: size first, then the conversion into a string
  // of that size.
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

namespace {

// Empty text returns early, and a failed size query (n of 0 or less) gives an empty result rather
// than a negative size.
wstr to_utf16(UINT code_page, std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  wstr out(static_cast<size_t>(n > 0 ? n : 0), WCHAR(0));
  if (n > 0)
    MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

}  // namespace

wstr utf8_to_utf16(std::string_view text) {
  return to_utf16(CP_UTF8, text);
}

wstr ansi_to_utf16(std::string_view text) {
  return to_utf16(CP_WINDOWS_1251, text);
}
