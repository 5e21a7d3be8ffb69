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
