// Rating lists published as a zip archive holding the text file: the one
// text member (a name ending in ".txt") is copied out byte for byte, so it
// is imported exactly as the text file would be. libzip; Linux only.
#pragma once

#include <string>

// Whether the file begins as a zip archive does ("PK\3\4", or "PK\5\6" for
// an empty one). False for a file that cannot be read.
bool is_zip_file(const std::string& path);

// Writes the archive's one text member to `target` (created or replaced).
// False with `message` naming the archive when it cannot be read, holds no
// text member or several, or the member cannot be read whole (a damaged
// archive); `target` is removed then.
bool extract_text_member(const std::string& archive, const std::string& target,
                         std::string& message);

// A rating list ready for the import's open dialog: the file itself, or the
// text member of a zip archive unpacked into a temporary file, which goes
// when this does.
struct text_list {
  std::string path;       // what the dialog is answered with
  std::string temporary;  // the unpacked member, removed by the destructor
  text_list() = default;
  text_list(const text_list&) = delete;
  text_list& operator=(const text_list&) = delete;
  ~text_list();
};

// Fills `list` for `path`: a zip archive's text member is unpacked into
// `folder` under a name of this process. False with `message` set when the
// archive cannot be unpacked (see extract_text_member), or, unless `force`,
// when the list's first line is not the rating list's column header.
bool prepare_text_list(const std::string& path, const std::string& folder, bool force,
                       text_list& list, std::string& message);
