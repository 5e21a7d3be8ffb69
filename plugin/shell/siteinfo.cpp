// Addresses on the games site.
#include "public/siteinfo.h"

#include "shell/usermsg.h"

namespace {

// Joins the base address, the path with its query key and the identifier's decimal digits: 123
// gives the base address + "/public/pinfo.jsp?id=123".
std::string site_address(const char* path, int32_t fide_id) {
  return std::string(SITE_BASE_ADDRESS) + path + int_to_text(fide_id);
}

}  // namespace

std::string player_page_address(int32_t fide_id) {
  return site_address("/public/pinfo.jsp?id=", fide_id);
}

std::string games_download_address(int32_t fide_id) {
  return site_address("/public/download.jsp?id=", fide_id);
}
