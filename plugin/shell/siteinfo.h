// The online games site: its address and the short name shown for it in
// captions and links.
#pragma once

#include "host/plugcommon.h"

// Scheme and host of the site, without a trailing slash.
inline constexpr char SITE_BASE_ADDRESS[] = "https://gamearchive.example.org";

// The site's name in captions ("<name> на GameArchive").
inline constexpr WCHAR SITE_DISPLAY_NAME[] = U16("GameArchive");
