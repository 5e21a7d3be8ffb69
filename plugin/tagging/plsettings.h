// Tagging settings: which player fields are written into games, which
// existing fields are replaced, and whether names take the FIDE spelling.
// Kept in `tplsettings` for the life of the plug-in; stored in
// player_info.dat in the host folder as nine bytes (1 true, 0 false, any
// non-zero byte reads as true), in the order of the fields below.
#pragma once

struct tagging_settings {
  bool save_title = false;
  bool save_sex = false;
  bool save_elo = true;
  bool save_country = true;
  bool overwrite_title = false;
  bool overwrite_sex = false;
  bool overwrite_elo = false;
  bool overwrite_country = false;
  bool rename_to_fide = false;
  // Not stored and never changed: the FIDE identifier tag is always written.
  bool save_fide_id = true;
};

// The settings in force; the defaults above until load_settings reads a file.
extern tagging_settings tplsettings;

// Reads player_info.dat from the host folder (opened for reading only, so a
// write-protected file is read too). A missing or unreadable file leaves
// every setting as it is; a short file gives false for the missing
// bytes of the first eight and leaves rename_to_fide as it is.
void load_settings();

// Writes the nine stored settings to player_info.dat, replacing the file with
// a complete new one (see filereplace.h). A file that cannot be written is
// skipped silently; the former file stays, the settings stay in memory.
void save_settings();
