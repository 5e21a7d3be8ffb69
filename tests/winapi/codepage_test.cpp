// Code page conversions: Windows-1251 (the ANSI code page) and UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A size query first, then the conversion into a buffer of that size. If the query fails, n is 0
// and the result is empty.
std::u16string to_wide(UINT cp, const std::string& bytes) {
  int n = MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  EXPECT_EQ(
      n, MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n));
  return out;
}

// default_char and used_default are passed to both calls, so used_default reports on the second
// call.
std::string to_bytes(UINT cp, const std::u16string& text, BOOL* used_default = nullptr,
                     const char* default_char = nullptr) {
  int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              default_char, used_default);
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(n, WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                                   default_char, used_default));
  return out;
}

struct cp1251_case {
  unsigned char byte;
  char16_t unit;
};

// Letters, including Ё/ё, and the specials of 0x80..0xBF.
const cp1251_case cp1251_cases[] = {
    {0x41, u'A'}, {0xC0, u'А'}, {0xDF, u'Я'}, {0xE0, u'а'}, {0xFF, u'я'}, {0xA8, u'Ё'},
    {0xB8, u'ё'}, {0xB9, u'№'}, {0x88, u'€'}, {0x80, u'Ђ'}, {0x82, u'‚'}, {0x84, u'„'},
    {0x85, u'…'}, {0x8A, u'Љ'}, {0x96, u'–'}, {0x97, u'—'}, {0x99, u'™'}, {0xA0, u'\u00A0'},
    {0xA1, u'Ў'}, {0xA5, u'Ґ'}, {0xB4, u'ґ'}, {0xAA, u'Є'}, {0xAF, u'Ї'}, {0xB2, u'І'},
    {0xB3, u'і'}, {0xBF, u'ї'}, {0xAB, u'«'}, {0xBB, u'»'}, {0xB0, u'°'}, {0x98, u'\u0098'},
};

// CP_ACP is expected to behave exactly like 1251 for each byte in the table, in both directions.
TEST(Codepage, Cp1251TableBothWays) {
  for (UINT cp : {static_cast<UINT>(CP_ACP), 1251u}) {
    for (const cp1251_case& c : cp1251_cases) {
      SCOPED_TRACE(testing::Message()
                   << "code page " << cp << " byte 0x" << std::hex << int(c.byte));
      std::string byte(1, static_cast<char>(c.byte));
      EXPECT_EQ(std::u16string(1, c.unit), to_wide(cp, byte));
      // Set to TRUE first, so the check proves that the conversion cleared it.
      BOOL used_default = TRUE;
      EXPECT_EQ(byte, to_bytes(cp, std::u16string(1, c.unit), &used_default));
      EXPECT_FALSE(used_default);
    }
  }
}

// Bytes 1..255 (zero is left out) must each become one unit. All units must be distinct and
// convert back to the same bytes, so the code page maps bytes to units one-to-one.
TEST(Codepage, EveryByteRoundTripsThroughADistinctUnit) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::u16string wide = to_wide(CP_ACP, all);
  ASSERT_EQ(all.size(), wide.size());
  EXPECT_EQ(wide.size(), std::set<char16_t>(wide.begin(), wide.end()).size());
  EXPECT_EQ(all, to_bytes(CP_ACP, wide));
}

TEST(Codepage, UnmappableCharactersBecomeTheDefaultChar) {
  BOOL used_default = FALSE;
  // é and 中 have no byte; a surrogate pair is one character.
  EXPECT_EQ("A?B??", to_bytes(CP_ACP, u"AéB中😀", &used_default));
  EXPECT_TRUE(used_default);
  used_default = FALSE;
  // A caller-given default character replaces the unmappable one.
  EXPECT_EQ("*x", to_bytes(CP_ACP, u"éx", &used_default, "*"));
  EXPECT_TRUE(used_default);
}

TEST(Codepage, SizeQueriesAndZeroTerminatedInput) {
  // -1: zero-terminated, and the terminator is counted and converted.
  EXPECT_EQ(4, MultiByteToWideChar(CP_ACP, 0, "\xC0\xC1\xC2", -1, nullptr, 0));
  EXPECT_EQ(3, MultiByteToWideChar(CP_ACP, 0, "\xC0\xC1\xC2", 3, nullptr, 0));
  WCHAR wide[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  EXPECT_EQ(4, MultiByteToWideChar(CP_ACP, 0, "\xC0\xC1\xC2", -1, wide, 8));
  EXPECT_EQ(std::u16string(u"АБВ"), std::u16string(wide));
  // Two letters plus the terminator take 3 bytes in the ANSI code page. In UTF-8 each of these
  // letters takes two bytes, giving 5.
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, u"Ёж", -1, nullptr, 0, nullptr, nullptr));
  EXPECT_EQ(5, WideCharToMultiByte(CP_UTF8, 0, u"Ёж", -1, nullptr, 0, nullptr, nullptr));
  char bytes[8] = {};
  EXPECT_EQ(3, WideCharToMultiByte(CP_ACP, 0, u"Ёж", -1, bytes, 8, nullptr, nullptr));
  // bytes starts all zero, so EXPECT_STREQ also sees a terminator after the copied ones.
  EXPECT_STREQ("\xA8\xE6", bytes);
}

TEST(Codepage, BufferTooSmallFails) {
  WCHAR wide[2];
  SetLastError(0);
  // abc plus the terminator needs 4 units, but the buffer holds 2. The call returns 0 and sets
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(0, MultiByteToWideChar(CP_ACP, 0, "abc", -1, wide, 2));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
  char bytes[3];
  SetLastError(0);
  // Two Cyrillic letters need 4 bytes in UTF-8, one more than the buffer holds.
  EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"ЖЖ", 2, bytes, 3, nullptr, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

// Every call in cases runs while the array is initialised, before the loop checks each result for
// 0. Those calls overwrite the last error, so the null-input call is repeated after SetLastError
// to check its error code.
TEST(Codepage, InvalidArgumentsFail) {
  WCHAR wide[4];
  BOOL used = FALSE;
  struct {
    const char* what;
    int result;
  } cases[] = {
      {"unknown code page", MultiByteToWideChar(437, 0, "a", 1, wide, 4)},
      {"empty input", MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4)},
      {"null input", MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 4)},
      {"UTF-8 with a default flag",
       WideCharToMultiByte(CP_UTF8, 0, u"a", 1, nullptr, 0, nullptr, &used)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(0, c.result);
  }
  SetLastError(0);
  MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 4);
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(Codepage, Utf8BothWays) {
  // The text mixes two-byte Cyrillic, three-byte symbols and a surrogate pair, which becomes one
  // four-byte sequence.
  const std::u16string text = u"Ёлка № 1 — €5 😀";
  std::string utf8 = to_bytes(CP_UTF8, text);
  EXPECT_EQ(std::string("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 \xE2\x84\x96 1 \xE2\x80\x94 "
                        "\xE2\x82\xAC"
                        "5 \xF0\x9F\x98\x80"),
            utf8);
  EXPECT_EQ(text, to_wide(CP_UTF8, utf8));
}

TEST(Codepage, InvalidUtf8) {
  // A stray continuation byte and a truncated sequence each become U+FFFD.
  EXPECT_EQ(u"a\uFFFDb\uFFFD", to_wide(CP_UTF8,
                                       "a\x80"
                                       "b\xD0"));
  WCHAR wide[8];
  SetLastError(0);
  // MB_ERR_INVALID_CHARS turns the replacement into a failure with ERROR_NO_UNICODE_TRANSLATION.
  EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\x80", 2, wide, 8));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
  // A lone surrogate cannot be written as UTF-8.
  const WCHAR lone[] = {u'x', 0xD800, 0};
  // The lone surrogate is written as the UTF-8 bytes of U+FFFD.
  EXPECT_EQ("x\xEF\xBF\xBD", to_bytes(CP_UTF8, lone));
}

}  // namespace
