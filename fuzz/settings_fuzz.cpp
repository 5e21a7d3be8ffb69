// player_info.dat of any content: the settings load without fault, and
// saving writes nine bytes that load back to the same settings.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "fuzz_support.h"
#include "tagging/plsettings.h"

namespace {

bool same(const tagging_settings& a, const tagging_settings& b) {
  return a.save_title == b.save_title && a.save_sex == b.save_sex && a.save_elo == b.save_elo &&
         a.save_country == b.save_country && a.overwrite_title == b.overwrite_title &&
         a.overwrite_sex == b.overwrite_sex && a.overwrite_elo == b.overwrite_elo &&
         a.overwrite_country == b.overwrite_country && a.rename_to_fide == b.rename_to_fide &&
         a.save_fide_id == b.save_fide_id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_fuzz_file("player_info.dat", data, size);
  tplsettings = tagging_settings{};
  load_settings();
  FUZZ_CHECK(tplsettings.save_fide_id);
  const tagging_settings loaded = tplsettings;
  save_settings();
  FUZZ_CHECK(std::filesystem::file_size(fuzz_home() / "player_info.dat") == 9);
  tplsettings = tagging_settings{};
  load_settings();
  FUZZ_CHECK(same(tplsettings, loaded));
  return 0;
}
