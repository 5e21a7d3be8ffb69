// Import of FIDE's rating list: the text file with fixed columns that FIDE
// publishes (players_list*.txt) becomes fideitems and players.dat.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "playerlist/fidelist.h"

// The rating list could not be opened or read; what() names the file.
struct rating_list_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The handler of the settings window's "new FIDE list" button: the user picks
// the list in the open-file dialog; its players become fideitems, sorted by
// rating, and players.dat. A cancelled dialog changes nothing. A list that
// cannot be read, a list without a single player, or a players.dat that
// cannot be written, is reported to the user naming the file; the first two
// leave fideitems and players.dat as they were. Throws nothing.
void import_rating_list();

// Reads the list at `path` (a Windows path): the first line is a header and
// is dropped; every line whose name field qualifies becomes a player, in
// file order, and the result replaces fideitems. Returns the number of
// players read; a file without any (empty, a header alone, another layout or
// encoding) leaves fideitems unchanged and returns 0. Throws
// rating_list_error when the file cannot be opened or a read fails;
// fideitems is then unchanged.
size_t read_rating_list(const wstr& path);
// The same for an 8-bit path in the ANSI code page.
size_t read_rating_list(const std::string& path);
// As read_rating_list; when the list is replaced, `spare` receives the memory
// the former list's records took (empty, its capacity kept) instead of it
// being released, for sort_by_elo to reuse.
size_t read_rating_list(const wstr& path, std::vector<fideitem>& spare);

// Makes a player of one line of the list (without its line ending). False,
// and `item` untouched, when the name field is empty or does not begin with
// an upper-case letter A-Z.
bool parse_rating_line(std::string_view line, fideitem& item);

// Sorts fideitems by rating, highest first; records of equal rating keep
// their order (stable), so unrated players come last in list order.
void sort_by_elo();
// As sort_by_elo; the sorted list is made in the memory of `spare` when it has
// room for all records and not more than an eighth beyond (memory already in
// use costs no page faults), and `spare` then receives the memory of the list
// as it was, empty.
void sort_by_elo(std::vector<fideitem>& spare);
