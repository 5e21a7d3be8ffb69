// Text encodings. The plug-in reads and writes tag values in Windows-1251; a
// PGN file may hold them in Windows-1251 or in UTF-8; windows show UTF-16.
// These procedures convert between them.
#pragma once

#include <string>
#include <string_view>

#include "plugcommon.h"

enum class text_encoding { automatic, cp1251, utf8 };

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_utf8(std::string_view bytes);

// True when every byte is below 0x80, so the text reads the same in both
// encodings.
bool is_ascii(std::string_view bytes);

// UTF-8 text in Windows-1251; a character Windows-1251 lacks becomes '?'.
std::string utf8_to_cp1251(std::string_view text);

// Windows-1251 text in UTF-8.
std::string cp1251_to_utf8(std::string_view text);

// A value as the plug-in sees it: `bytes` of a file in `encoding` (cp1251 or
// utf8) in Windows-1251.
std::string file_text_to_cp1251(std::string_view bytes, text_encoding encoding);

// A value from the plug-in (Windows-1251) in the file's `encoding`.
std::string cp1251_to_file_text(std::string_view text, text_encoding encoding);

// UTF-16 <-> UTF-8 and ANSI (Windows-1251) -> UTF-16, through the system's
// code page functions (the host's windows
// show UTF-16; its terminal and files take UTF-8).
std::string utf16_to_utf8(wstr_view text);
wstr utf8_to_utf16(std::string_view text);
wstr ansi_to_utf16(std::string_view text);
