// Modules: loading a library, its exports, and the module paths.
#include <windows.h>
#include <winapi_ext.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Converts UTF-8 to the UTF-16 text the W functions take, so paths built with
// winapi_to_windows_path can be passed in and compared with what GetModuleFileNameW reports.
std::u16string wide(const std::string& utf8) {
  return winapi_utf8_to_utf16(utf8);
}

std::u16string module_name(HMODULE module) {
  WCHAR buf[MAX_PATH * 4];
  // The count returned excludes the terminator and is 0 on failure, so the string is built from
  // exactly n units and comes out empty when the call fails.
  DWORD n = GetModuleFileNameW(module, buf, MAX_PATH * 4);
  return std::u16string(buf, n);
}

TEST(Module, LoadCallAndFree) {
  // The path as the plug-in's host would give it: a Windows path.
  std::string path = winapi_to_windows_path(WINAPI_TEST_MODULE);
  HMODULE module = LoadLibraryW(wide(path).c_str());
  // On failure the message shows the loader's own error text, which says more than a null handle.
  ASSERT_NE(nullptr, module) << winapi_last_load_error();
  // The FARPROC goes through void* to reach the int() signature that winapi_test_answer is
  // declared with.
  auto answer = reinterpret_cast<int (*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "winapi_test_answer")));
  ASSERT_NE(nullptr, answer);
  EXPECT_EQ(42, answer());
  // The reported name is the Windows path the module was loaded by, not the path it has on the
  // host.
  EXPECT_EQ(wide(path), module_name(module));

  // Clearing the error first proves the failed lookup itself sets ERROR_PROC_NOT_FOUND.
  SetLastError(0);
  EXPECT_EQ(nullptr, GetProcAddress(module, "no_such_export"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
  // Loading again counts up; each load is freed once.
  EXPECT_EQ(module, LoadLibraryW(wide(path).c_str()));
  // Two loads need two frees; the third fails because the count has reached zero.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(FreeLibrary(module));
  // Once the module is gone its handle names nothing: the length is zero and the error is
  // ERROR_MOD_NOT_FOUND.
  EXPECT_EQ(0u, GetModuleFileNameW(module, nullptr, 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST(Module, MissingLibrary) {
  SetLastError(0);
  EXPECT_EQ(nullptr, LoadLibraryW(u"Z:\\no\\such\\library.so"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
  EXPECT_NE("", winapi_last_load_error());
  // A file that is no library.
  SetLastError(0);
  // The file exists but is not a library, so ERROR_BAD_EXE_FORMAT tells it apart from a missing
  // file.
  EXPECT_EQ(nullptr,
            LoadLibraryW(wide(winapi_to_windows_path(std::string(PI_SOURCE_FILE))).c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_EXE_FORMAT), GetLastError());
}

TEST(Module, HostExecutablePath) {
  winapi_set_host_folder("/opt/borvin/");
  // A null module means the host executable: the folder in Windows form plus the executable name,
  // with no doubled backslash from the trailing slash.
  EXPECT_EQ(u"Z:\\opt\\borvin\\borvin-host.exe", module_name(nullptr));
  // A relative folder is made absolute when it is set.
  winapi_set_host_folder("home");
  std::string expected = winapi_to_windows_path(std::filesystem::current_path() / "home");
  EXPECT_EQ(wide(expected + "\\borvin-host.exe"), module_name(nullptr));
}

TEST(Module, TruncationOfTheModulePath) {
  winapi_set_host_folder("/h");
  const std::u16string full = u"Z:\\h\\borvin-host.exe";  // 20 units
  const DWORD len = static_cast<DWORD>(full.size());
  // Sizes len + 1 and len show where the result stops fitting: len units need len + 1 for the
  // terminator. Size len returns len, keeps len - 1 units and sets ERROR_INSUFFICIENT_BUFFER; size
  // 1 leaves only the terminator.
  struct {
    DWORD size;
    DWORD result;
    DWORD error;
    std::u16string text;
  } cases[] = {
      {len + 1, len, ERROR_SUCCESS, full},
      {len, len, ERROR_INSUFFICIENT_BUFFER, full.substr(0, len - 1)},
      {5, 5, ERROR_INSUFFICIENT_BUFFER, u"Z:\\h"},
      {1, 1, ERROR_INSUFFICIENT_BUFFER, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    WCHAR buf[64];
    // The '#' fill shows which units were written.
    std::fill(std::begin(buf), std::end(buf), u'#');
    // An odd error value beforehand makes the fitting case prove that ERROR_SUCCESS is actually
    // set.
    SetLastError(12345);
    EXPECT_EQ(c.result, GetModuleFileNameW(nullptr, buf, c.size));
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(c.text, std::u16string(buf));
    EXPECT_EQ(u'#', buf[c.size]);  // nothing written past the buffer
  }
}

}  // namespace
