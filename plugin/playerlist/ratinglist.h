// Import of FIDE's rating list: the text file with fixed columns that FIDE
// publishes (players_list*.txt) becomes fideitems and players.dat.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "playerlist/fidelist.h"

// The rating list could not be opened or read; what() names the file.
struct rating_list_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The rating list is a device or a pipe, not a file: reading it might never
// end. what() names it.
struct rating_list_not_a_file : rating_list_error {
  using rating_list_error::rating_list_error;
};

// What reading a list found: its players, and its lines after the header
// that are not blank (a player line or not).
struct rating_list_counts {
  size_t players = 0;
  size_t lines = 0;
};

// Whether a list read with `counts` looks damaged next to the list of
// `former` players it would replace: most of its lines are not player lines
// (binary garbage under a right header), or it holds fewer than half as many
// players (a list cut short).
bool looks_damaged(const rating_list_counts& counts, size_t former);

// The handler of the settings window's "new FIDE list" button: the user picks
// the list in the open-file dialog; its players become fideitems, sorted by
// rating, and players.dat. A cancelled dialog changes nothing. A list that
// looks damaged (looks_damaged, against the list in memory or else the count
// players.dat holds) is only taken when the user says so in a message box
// naming both counts; otherwise nothing changes. A list that cannot be read,
// a device or a pipe, a list without a single player, or a players.dat that
// cannot be written, is reported to the user naming the file; all but the
// last leave fideitems and players.dat as they were. Throws nothing.
void import_rating_list();

// Reads the list at `path` (a Windows path): the first line is a header and
// is dropped; every line whose name field qualifies becomes a player, in
// file order, and the result replaces fideitems. Returns the number of
// players read; a file without any (empty, a header alone, another layout or
// encoding) leaves fideitems unchanged and returns 0. Throws
// rating_list_error when the file cannot be opened or a read fails, and
// rating_list_not_a_file when it is a device or a pipe (nothing is read);
// fideitems is then unchanged.
size_t read_rating_list(const wstr& path);
// The same for an 8-bit path in the ANSI code page.
size_t read_rating_list(const std::string& path);
// As read_rating_list; when the list is replaced, `spare` receives the memory
// the former list's records took (empty, its capacity kept) instead of it
// being released, for sort_by_elo to reuse.
size_t read_rating_list(const wstr& path, std::vector<fideitem>& spare);
// As read_rating_list; a list with players replaces fideitems only when
// `accept` (given its counts) returns true. 0 when it did not.
size_t read_rating_list(const wstr& path, std::vector<fideitem>& spare,
                        const std::function<bool(const rating_list_counts&)>& accept);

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
