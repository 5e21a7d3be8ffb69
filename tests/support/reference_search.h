// Plain full-scan searches over `fideitems`, written step by step as the
// search is defined. The tests compare the plug-in's indexed searches with
// these. They fill the same globals (`searchres`, `query_words`) and read
// the same `search_limit`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "playerlist/namesearch.h"

namespace reference {

void split_query(std::string_view name);
void search_exact(std::string_view name);
void search_one_word(const std::string& word);
void search_two_words(const std::string& w1, const std::string& w2);
bool take_word(const std::string& word, std::string& s);
uint8_t word_score(const std::string& word, int32_t p);
void search_extended(std::string_view name);

}  // namespace reference
