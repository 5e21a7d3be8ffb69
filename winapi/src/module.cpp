// Modules: LoadLibraryW over dlopen, GetProcAddress, FreeLibrary and the
// module paths GetModuleFileNameW reports.
#include "internal.h"
#include "winapi_ext.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <cstdlib>
#include <map>

namespace {

struct module_record {
  void* dl;          // the loader's handle; also the HMODULE value
  std::string path;  // host path of the loaded file
  int refs;
};

std::map<void*, module_record> modules;
std::string host_folder;  // host path; empty: the executable's own folder
std::string load_error;

const char* const host_exe_name = "borvin-host.exe";

module_record* find_module(HMODULE module) {
  auto it = modules.find(reinterpret_cast<void*>(module));
  return it == modules.end() ? nullptr : &it->second;
}

// The file the loader actually opened for a dlopen handle, made absolute.
std::string loaded_path(void* dl, const std::string& fallback) {
  std::string path = fallback;
  link_map* map = nullptr;
  if (dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
      map->l_name[0] != 0)
    path = map->l_name;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  return path;
}

// The Windows path of the host executable.
std::string main_module_path() {
  if (!host_folder.empty()) return winapi::to_windows_path(host_folder) + "\\" + host_exe_name;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "Z:\\" + std::string(host_exe_name);
  exe[n] = 0;
  return winapi::to_windows_path(exe);
}

}  // namespace

using namespace winapi;

extern "C" {

WINAPI_EXPORT HMODULE WINAPI LoadLibraryW(LPCWSTR file_name) {
  if (file_name == nullptr || file_name[0] == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string name = utf16_to_utf8(std::u16string(file_name, unit_length(file_name)));
  // A name with a folder part is a path; a bare name is searched for by the
  // dynamic loader (LD_LIBRARY_PATH, the system folders).
  bool has_folder = name.find_first_of("\\/:") != std::string::npos;
  std::string host = has_folder ? to_host_path(name) : name;
  if (has_folder && host.find('/') == std::string::npos) host = "./" + host;
  dlerror();
  void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl == nullptr) {
    const char* why = dlerror();
    load_error = why != nullptr ? why : "cannot load " + host;
    // An existing file the loader refuses is not a library of ours.
    SetLastError(has_folder && access(host.c_str(), F_OK) == 0 ? ERROR_BAD_EXE_FORMAT
                                                               : ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto it = modules.find(dl);
  if (it == modules.end())
    it = modules.emplace(dl, module_record{dl, loaded_path(dl, host), 0}).first;
  ++it->second.refs;
  return reinterpret_cast<HMODULE>(dl);
}

WINAPI_EXPORT FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name) {
  void* dl;
  if (module == nullptr) {
    dl = dlopen(nullptr, RTLD_NOW);  // the executable
  } else {
    module_record* m = find_module(module);
    if (m == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    dl = m->dl;
  }
  // Exports by ordinal (a name pointer below 0x10000) do not exist here.
  if (reinterpret_cast<uintptr_t>(proc_name) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* sym = dlsym(dl, proc_name);
  if (sym == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

WINAPI_EXPORT BOOL WINAPI FreeLibrary(HMODULE module) {
  module_record* m = find_module(module);
  if (m == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  void* dl = m->dl;
  if (--m->refs == 0) modules.erase(dl);
  dlclose(dl);
  return TRUE;
}

WINAPI_EXPORT DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR file_name, DWORD size) {
  std::string path;
  if (module == nullptr) {
    path = main_module_path();
  } else {
    module_record* m = find_module(module);
    if (m == nullptr) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
    path = to_windows_path(m->path);
  }
  std::u16string text = utf8_to_utf16(path);
  // Too small a buffer: the path is cut to size - 1 units and terminated,
  // the result is size and the last error ERROR_INSUFFICIENT_BUFFER.
  if (text.size() >= size) {
    if (size > 0) {
      std::copy(text.begin(), text.begin() + (size - 1), file_name);
      file_name[size - 1] = 0;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(text.begin(), text.end(), file_name);
  file_name[text.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}

}  // extern "C"

WINAPI_EXPORT void winapi_set_host_folder(const std::string& folder) {
  // Made absolute now, so a later change of the working directory does not
  // move the reported module path.
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(folder, ec);
  host_folder = ec ? folder : abs.string();
}

WINAPI_EXPORT std::string winapi_last_load_error() {
  return load_error;
}
