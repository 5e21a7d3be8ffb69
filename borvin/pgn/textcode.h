// Text encodings. The plug-in reads and writes tag values in Windows-1251; a
// PGN file may hold them in Windows-1251, Windows-1252 (which holds the
// letters of Latin-1) or UTF-8; windows show UTF-16. These procedures
// convert between them and tell a file's single-byte encoding by its words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plugcommon.h"

enum class text_encoding { automatic, cp1251, utf8, cp1252 };

// Adds to `latin` and `cyrillic` the votes of the words of a file's
// non-ASCII tag value (a word: a run of ASCII letters and bytes >= 0x80):
// a word with a high byte between two ASCII letters, or with more ASCII
// letters than high bytes, votes Latin ("M\xFCller"); any other word with a
// high byte votes Cyrillic (a Cyrillic word, also one holding a Latin
// look-alike letter).
void vote_encoding(std::string_view value, uint64_t& latin, uint64_t& cyrillic);

// The single-byte encoding the votes elect: Windows-1252 when more words
// vote Latin than Cyrillic, else Windows-1251 (a tie, no vote).
text_encoding single_byte_encoding(uint64_t latin, uint64_t cyrillic);

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_utf8(std::string_view bytes);

// True when every byte is below 0x80, so the text reads the same in both
// encodings.
bool is_ascii(std::string_view bytes);

// UTF-8 text in Windows-1251 as the plug-in is shown it: a Latin letter
// Windows-1251 lacks becomes its ASCII form as FIDE's list writes it (č c,
// ü ue, ß ss: the table of plugin/playerlist/letterforms.h); any other
// character it lacks becomes '?'.
std::string utf8_to_cp1251(std::string_view text);

// UTF-16 text in Windows-1251, folded as utf8_to_cp1251 folds.
std::string utf16_to_cp1251(wstr_view text);

// Windows-1252 text in Windows-1251, folded as utf8_to_cp1251 folds.
std::string cp1252_to_cp1251(std::string_view text);

// Windows-1251 text in UTF-8.
std::string cp1251_to_utf8(std::string_view text);

// A value as the plug-in sees it: `bytes` of a file in `encoding` (cp1251,
// cp1252 or utf8) in Windows-1251.
std::string file_text_to_cp1251(std::string_view bytes, text_encoding encoding);

// A value from the plug-in (Windows-1251) in the file's `encoding`; in
// Windows-1252 a character it lacks becomes '?'.
std::string cp1251_to_file_text(std::string_view text, text_encoding encoding);

// `bytes` of a file in `encoding` (cp1251, cp1252 or utf8) in UTF-8.
std::string file_text_to_utf8(std::string_view bytes, text_encoding encoding);

// UTF-16 <-> UTF-8 and ANSI (Windows-1251) -> UTF-16, through the system's
// code page functions (the host's windows
// show UTF-16; its terminal and files take UTF-8).
std::string utf16_to_utf8(wstr_view text);
wstr utf8_to_utf16(std::string_view text);
wstr ansi_to_utf16(std::string_view text);
