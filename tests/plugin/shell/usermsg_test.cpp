// User messages, the host folder and the single-byte text helpers.
#include "shell/usermsg.h"

#include <gtest/gtest.h>
#include <winapi_ext.h>

#include <string>

#include "support/fake_host.h"
#include "host/hostapi.h"
#include "support/scratch_dir.h"

namespace {

// Two messages are shown in a row, so the test can show that each call rebuilds the list from
// scratch. The line left over beforehand is absent from both windows, each window holds the text
// followed by "OK", and the third argument arrives as the window's failure value (1, then 0).
TEST(ShowMessage, PutsTextAndOkIntoTheListAndOpensTheWindowAtTheCursor) {
  fake_host fake;
  // Only the start services must bind for the test to go on. The result of binding the other
  // services is not checked.
  ASSERT_TRUE(bind_start_services(fake_host::resolve));
  bind_other_services(fake_host::resolve);
  // This line sits in the fake's list before any call. The expected lines of both windows show
  // that showing a message clears it.
  fake.message_lines = {u"left over"};
  // The window is expected to open at this cursor position, which the fake reports afterwards
  // through screen_x and screen_y.
  SetCursorPos(123, 456);

  show_message(u"Заголовок", u"Готово", 1);
  show_message(u"Title", u"Second", 0);

  ASSERT_EQ(fake.message_windows.size(), 2u);
  const auto& first = fake.message_windows[0];
  EXPECT_EQ(first.owner, fake.main_window);
  EXPECT_EQ(utf8(first.title), "Заголовок");
  EXPECT_EQ(first.minus_one, -1);
  EXPECT_EQ(first.failure, 1);
  EXPECT_EQ(first.lines, (std::vector<wstr>{u"Готово", u"OK"}));
  EXPECT_EQ(fake.message_windows[1].failure, 0);
  EXPECT_EQ(fake.message_windows[1].lines, (std::vector<wstr>{u"Second", u"OK"}));
  // Each message makes three list calls: one without a value that empties the list, then the text,
  // then "OK". The second message's emptying call therefore lands at index 3.
  EXPECT_EQ(fake.message_line_calls.size(), 6u);  // empty, text, OK; twice
  EXPECT_FALSE(fake.message_line_calls[3].has_value());
  EXPECT_EQ(fake.screen_x, 123);
  EXPECT_EQ(fake.screen_y, 456);
  // Unbinding here makes sure later tests in the binary do not start with these services still
  // bound.
  unbind_services();
}

// The folder set for the fake module is returned in its Windows form with one trailing backslash.
// The fake maps the scratch root onto drive Z, as the last check shows.
TEST(HostFolder, IsTheHostProgramsFolderWithItsBackslash) {
  scratch_dir dir;
  winapi_set_host_folder(dir.root.string());
  wstr expected = utf16(winapi_to_windows_path(dir.root.string())) + u"\\";
  EXPECT_EQ(host_folder(), expected);
  EXPECT_EQ(host_folder().substr(0, 3), u"Z:\\");
}

// The module's full path is cut to its first 260 UTF-16 units before the folder is taken. The
// folder therefore ends at the last backslash inside that cut, not at the real folder of the
// program.
TEST(HostFolder, LongModulePathIsCutTo260UnitsFirst) {
  scratch_dir dir;
  // Module path: <root>\<a x 150>\<b x 150>\borvin-host.exe, well over 260.
  std::string folder = dir.path(std::string(150, 'a') + "/" + std::string(150, 'b'));
  winapi_set_host_folder(folder);
  wstr full = utf16(winapi_to_windows_path(folder)) + u"\\borvin-host.exe";
  // This guard makes sure the path really is longer than 260 units; otherwise the test would not
  // exercise the cut at all.
  ASSERT_GT(full.size(), 260u);
  wstr cut = full.substr(0, 260);
  // If the cut happened to end on a backslash, the whole path prefix would be a folder, and the
  // test could not tell cutting from not cutting.
  ASSERT_NE(cut[259], u'\\');
  EXPECT_EQ(host_folder(), cut.substr(0, cut.rfind(u'\\') + 1));
}

// The cases cover zero, single digits, a power of ten with its trailing zeros, and the largest
// int32_t. They show there is no sign, no padding and no leading zero.
TEST(IntToText, DecimalDigitsWithoutPadding) {
  const std::pair<int32_t, const char*> cases[] = {{0, "0"},
                                                   {7, "7"},
                                                   {10, "10"},
                                                   {2000, "2000"},
                                                   {4100247, "4100247"},
                                                   {2147483647, "2147483647"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(int_to_text(value), text) << value;
}

// Only capitals are lowered. The listed already-lowercase letters, digits, punctuation and other
// letters stay as they are. "@[`{" are the bytes just outside A-Z and a-z, which checks both ends
// of the ASCII range.
TEST(LowerCp1251, LowersLatinAndRussianCapitalsOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"ANONYMOUS Player", "anonymous player"},
      {"AnOnYmOuS", "anonymous"},
      {"\xC0\xC1\xDF\xA8", "\xE0\xE1\xFF\xB8"},          // А Б Я Ё
      {"\xE0\xFF\xB8 az09,.-", "\xE0\xFF\xB8 az09,.-"},  // already small, digits, marks
      {"\xAF\xAA\xB2\xA1\x8A", "\xAF\xAA\xB2\xA1\x8A"},  // Ї Є І Ў Љ stay
      {"@[`{", "@[`{"},                                  // neighbours of A-Z
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(lower_cp1251(in), out) << in;
}

// Any character that is not a digit fails, including spaces and signs, and so does a value above
// 2147483647. On failure the output stays untouched. Empty text succeeds with 0, and leading zeros
// are accepted.
TEST(ParseDigits, AcceptsOnlyDigitsWithinInt32) {
  struct parse_case {
    const char* text;
    bool ok;
    int32_t value;
  };
  const parse_case cases[] = {
      {"", true, 0},
      {"0", true, 0},
      {"000", true, 0},
      {"4100247", true, 4100247},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"-1", false, 0},
      {"+1", false, 0},
      {"1.5", false, 0},
      {"12a", false, 0},
      {"2147483648", false, 0},  // would wrap to a negative number
      {"4294967297", false, 0},  // would wrap to 1
  };
  for (const auto& c : cases) {
    // The value -99 is put in first so the test can see whether a failing parse wrote to the
    // output, and whether a successful one wrote the expected number.
    int32_t value = -99;
    EXPECT_EQ(parse_digits(c.text, value), c.ok) << '"' << c.text << '"';
    EXPECT_EQ(value, c.ok ? c.value : -99) << '"' << c.text << '"';
  }
}

// The count is read from the 32-bit integer just before the pointer, and exactly that many bytes
// are copied, embedded NULs included. A null pointer gives empty text.
TEST(CopyHostText, CopiesTheCountedBytes) {
  EXPECT_EQ(copy_host_text(nullptr), "");
  // Count 3, then the bytes and more after them.
  alignas(4) char block[12] = {3, 0, 0, 0, 'a', '\0', 'b', 'c', 'd', '\0'};
  // The pointer is four bytes past the count of 3. So "a", NUL and "b" are copied, and the "cd"
  // that follows is not.
  EXPECT_EQ(copy_host_text(block + 4), std::string("a\0b", 3));
}

// The helper cp1251 turns the UTF-8 test text into single bytes. Converting to wide and back must
// restore both forms exactly, and empty text converts to empty text.
TEST(Conversions, Cp1251RoundTrip) {
  std::string ansi = cp1251("Ёлкин, Пётр Ivan");
  wstr wide = ansi_to_wide(ansi);
  EXPECT_EQ(utf8(wide), "Ёлкин, Пётр Ivan");
  EXPECT_EQ(wide_to_ansi(wide), ansi);
  EXPECT_EQ(ansi_to_wide(""), u"");
}

}  // namespace
