// Code pages: Windows-1251 (the ANSI code page), Windows-1252 and UTF-8, to
// and from UTF-16.
#include "internal.h"

#include <algorithm>

namespace winapi {
namespace {

// Bytes 0x80..0xBF of Windows-1251; 0xC0..0xFF are U+0410..U+044F and bytes
// below 0x80 are ASCII. 0x98 has no character and maps to U+0098, as on
// Windows, so every byte round-trips.
const WCHAR high_half[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Bytes 0x80..0x9F of Windows-1252; 0xA0..0xFF are U+00A0..U+00FF (Latin-1)
// and bytes below 0x80 are ASCII. The five bytes without a character map to
// the control characters of their value, as on Windows.
const WCHAR cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

WCHAR cp1252_to_unit(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : byte;
}

bool unit_to_cp1252(WCHAR unit, unsigned char* byte) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
    *byte = static_cast<unsigned char>(unit);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (cp1252_high[i] == unit) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

const WCHAR replacement = 0xFFFD;

bool is_high_surrogate(uint32_t u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(uint32_t u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// A byte that is not part of valid UTF-8, kept in UTF-16 as a lone low
// surrogate (U+DC80..U+DCFF), which no valid text holds; see utf8_to_utf16.
WCHAR escaped_byte(unsigned char byte) {
  return static_cast<WCHAR>(0xDC00 + byte);
}
bool is_escaped_byte(uint32_t unit) {
  return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Decodes UTF-8 into UTF-16. Each invalid or truncated sequence becomes one
// U+FFFD, or with `escape` each of its bytes its escaped_byte; *invalid
// tells whether there was one.
std::u16string decode_utf8(const unsigned char* s, size_t n, bool* invalid, bool escape = false) {
  std::u16string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int extra;
    uint32_t cp, min;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      out.push_back(escape ? escaped_byte(c) : replacement);
      *invalid = true;
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= n || (s[j] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[j] & 0x3F);
    }
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      if (escape) {
        for (size_t k = i; k < j && k < n; ++k) out.push_back(escaped_byte(s[k]));
      } else {
        out.push_back(replacement);
      }
      *invalid = true;
      i = j;  // the offending byte, if any, starts the next sequence
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i = j;
  }
  return out;
}

// Encodes UTF-16 as UTF-8; a lone surrogate becomes U+FFFD, or with
// `escape` an escaped byte (see decode_utf8) the byte it stands for.
std::string encode_utf8(const WCHAR* s, size_t n, bool* invalid, bool escape = false) {
  // Written through a pointer into room for the longest result (three bytes
  // a unit; a surrogate pair takes four for two), then cut to size.
  std::string out(3 * n, '\0');
  char* o = out.data();
  for (size_t i = 0; i < n; ++i) {
    uint32_t cp = s[i];
    if (cp < 0x80) {
      *o++ = static_cast<char>(cp);
      continue;
    }
    if (is_high_surrogate(cp) && i + 1 < n && is_low_surrogate(s[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (escape && is_escaped_byte(cp)) {
      *o++ = static_cast<char>(cp - 0xDC00);
      continue;
    } else if (is_high_surrogate(cp) || is_low_surrogate(cp)) {
      cp = replacement;
      *invalid = true;
    }
    if (cp < 0x800) {
      *o++ = static_cast<char>(0xC0 | (cp >> 6));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (cp >> 12));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (cp >> 18));
      *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

// Encodes UTF-16 in Windows-1251 or Windows-1252 (`code_page`). A character
// without a byte (a surrogate pair counts as one character) becomes
// default_byte.
std::string encode_single_byte(UINT code_page, const WCHAR* s, size_t n, char default_byte,
                               bool* used_default) {
  std::string out(n, '\0');
  size_t o = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char b;
    if (code_page == 1252 ? unit_to_cp1252(s[i], &b) : unit_to_cp1251(s[i], &b)) {
      out[o++] = static_cast<char>(b);
      continue;
    }
    if (is_high_surrogate(s[i]) && i + 1 < n && is_low_surrogate(s[i + 1])) ++i;
    out[o++] = default_byte;
    *used_default = true;
  }
  out.resize(o);
  return out;
}

// Whether the code page is one this stand-in converts; CP_ACP is 1251.
bool resolve_code_page(UINT* code_page) {
  if (*code_page == CP_ACP) *code_page = 1251;
  return *code_page == 1251 || *code_page == 1252 || *code_page == CP_UTF8;
}

}  // namespace

WCHAR cp1251_to_unit(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return static_cast<WCHAR>(0x0410 + (byte - 0xC0));
  return high_half[byte - 0x80];
}

bool unit_to_cp1251(WCHAR unit, unsigned char* byte) {
  if (unit < 0x80) {
    *byte = static_cast<unsigned char>(unit);
    return true;
  }
  if (unit >= 0x0410 && unit <= 0x044F) {
    *byte = static_cast<unsigned char>(0xC0 + (unit - 0x0410));
    return true;
  }
  for (int i = 0; i < 64; ++i) {
    if (high_half[i] == unit) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::u16string cp1251_to_utf16(const std::string& text) {
  std::u16string out(text.size(), u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = cp1251_to_unit(static_cast<unsigned char>(text[i]));
  return out;
}

std::string utf16_to_utf8(const std::u16string& text) {
  bool invalid = false;
  return encode_utf8(text.data(), text.size(), &invalid, true);
}

std::u16string utf8_to_utf16(const std::string& text) {
  bool invalid = false;
  return decode_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &invalid,
                     true);
}

size_t unit_length(const WCHAR* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace winapi

using namespace winapi;

extern "C" {

WINAPI_EXPORT UINT WINAPI GetACP() {
  return 1251;
}

WINAPI_EXPORT int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCCH multi_byte,
                                             int multi_byte_len, LPWSTR wide, int wide_len) {
  if (!resolve_code_page(&code_page) || multi_byte == nullptr || multi_byte_len == 0 ||
      multi_byte_len < -1 || wide_len < 0 || (wide_len > 0 && wide == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 means zero-terminated; the terminator is converted too.
  size_t n = multi_byte_len == -1 ? std::char_traits<char>::length(multi_byte) + 1
                                  : static_cast<size_t>(multi_byte_len);
  const auto* bytes = reinterpret_cast<const unsigned char*>(multi_byte);
  std::u16string out;
  if (code_page == CP_UTF8) {
    bool invalid = false;
    out = decode_utf8(bytes, n, &invalid);
    if (invalid && (flags & MB_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    out.resize(n);
    if (code_page == 1252)
      for (size_t i = 0; i < n; ++i) out[i] = cp1252_to_unit(bytes[i]);
    else
      for (size_t i = 0; i < n; ++i) out[i] = cp1251_to_unit(bytes[i]);
  }
  if (wide_len == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(wide_len)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), wide);
  return static_cast<int>(out.size());
}

WINAPI_EXPORT int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWCH wide, int wide_len,
                                             LPSTR multi_byte, int multi_byte_len,
                                             LPCCH default_char, LPBOOL used_default_char) {
  if (!resolve_code_page(&code_page) || wide == nullptr || wide_len == 0 || wide_len < -1 ||
      multi_byte_len < 0 || (multi_byte_len > 0 && multi_byte == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // UTF-8 has no default character: both must be null, as on Windows.
  if (code_page == CP_UTF8 && (default_char != nullptr || used_default_char != nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = wide_len == -1 ? unit_length(wide) + 1 : static_cast<size_t>(wide_len);
  std::string out;
  bool invalid = false;
  if (code_page == CP_UTF8) {
    out = encode_utf8(wide, n, &invalid);
    if (invalid && (flags & WC_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    out = encode_single_byte(code_page, wide, n, default_char != nullptr ? *default_char : '?',
                             &invalid);
    if (used_default_char != nullptr) *used_default_char = invalid ? TRUE : FALSE;
  }
  if (multi_byte_len == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(multi_byte_len)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::copy(out.begin(), out.end(), multi_byte);
  return static_cast<int>(out.size());
}

}  // extern "C"
