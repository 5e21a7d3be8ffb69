// User messages and small text helpers shared by the whole plug-in.
// Single-byte texts are in the ANSI code page, taken as Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/plugcommon.h"

// Shows `text` with the title in the host's message window (host services
// 10012 and 94), after storing the cursor position into host objects 96/97.
// failure: 1 for a failure, 0 otherwise. Returns when the window returns.
void show_message(const wstr& title, const wstr& text, BYTE failure);

// The folder of the host program, with its trailing backslash; empty when the
// module path holds no backslash.
wstr host_folder();

// Decimal digits of a non-negative integer: no sign, no leading zeros.
std::string int_to_text(int32_t value);

// Copy with A-Z, Ё and А-Я (Windows-1251) lowered; every other byte unchanged.
std::string lower_cp1251(std::string_view text);

// Parses a text made only of digits 0-9 (the empty text gives 0). Fails on any
// other byte and on a value above 2147483647, so an over-long number is never
// taken for another one. On failure `value` is left as it was.
bool parse_digits(std::string_view text, int32_t& value);

// A copy of a host string (length prefix, see dyn_length); null gives "".
std::string copy_host_text(const char* host_string);

// ANSI code page <-> UTF-16, with the system's code page.
wstr ansi_to_wide(std::string_view text);
std::string wide_to_ansi(wstr_view text);
