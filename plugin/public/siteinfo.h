// The online games site and the rating authority's site: their addresses and
// the short names shown for them in captions, links and notes.
#pragma once

#include <cstdint>
#include <string>

#include "../host/plugcommon.h"

// Scheme and host of the games site, without a trailing slash.
inline constexpr char SITE_BASE_ADDRESS[] = "https://gamearchive.example.org";

// The games site's name in captions ("<name> на GameArchive").
inline constexpr WCHAR SITE_DISPLAY_NAME[] = U16("GameArchive");

// Host of the site from which FIDE's rating list is downloaded.
inline constexpr char RATING_SITE_HOST[] = "ratings.fide.com";

// That site's name as the settings window's note names it ("<name> и
// распаковать.").
inline constexpr WCHAR RATING_SITE_NAME[] = U16("ratings.fide.com");

// The page that offers the rating list for download.
inline const std::string RATING_DOWNLOAD_PAGE =
    std::string("https://") + RATING_SITE_HOST + "/download.phtml";

// A player's page on the games site: the base address +
// "/public/pinfo.jsp?id=" + the identifier's digits.
std::string player_page_address(int32_t fide_id);

// All of the player's games as PGN: the base address +
// "/public/download.jsp?id=" + the identifier's digits.
std::string games_download_address(int32_t fide_id);
