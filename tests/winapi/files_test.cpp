// Files: CreateFile dispositions, reading and writing, the file pointer and
// the Windows path mapping.
#include <windows.h>
#include <winapi_ext.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, named both ways.
class FilesTest : public testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, so tmpl then holds the new folder's path; if it fails
  // the assertion stops the test.
  void SetUp() override {
    char tmpl[] = "/tmp/winapi_files_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl));
    dir_ = tmpl;
  }
  // remove_all also deletes everything the test left in the folder, including links and the fifo.
  void TearDown() override { fs::remove_all(dir_); }

  std::string host(const std::string& name) const { return dir_ + "/" + name; }
  // "Z:\tmp\winapi_files_x\name"
  std::string win(const std::string& name) const {
    // The same name addressed through the mapped Windows path of dir_, so subfolders can be named
    // with backslashes.
    return winapi_to_windows_path(dir_) + "\\" + name;
  }
  void put(const std::string& name, const std::string& content) const {
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the next call.
    std::ofstream(host(name), std::ios::binary) << content;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(host(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  HANDLE open(const std::string& name, DWORD access, DWORD disposition) const {
    // Every open shares reading only and goes through win(), so the Windows path mapping is
    // exercised each time.
    return CreateFileA(win(name).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  std::string dir_;
};

TEST_F(FilesTest, Dispositions) {
  // One row per case: whether the file exists first, whether the open succeeds, the last error
  // expected, and the content afterwards, nullptr meaning that no file may exist.
  struct {
    const char* name;
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    const char* content_after;
  } cases[] = {
      {"CREATE_NEW on a file", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "hello"},
      {"CREATE_NEW, no file", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {"CREATE_ALWAYS on a file", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {"CREATE_ALWAYS, no file", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"OPEN_EXISTING on a file", OPEN_EXISTING, true, true, ERROR_SUCCESS, "hello"},
      {"OPEN_EXISTING, no file", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"OPEN_ALWAYS on a file", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "hello"},
      {"OPEN_ALWAYS, no file", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {"TRUNCATE_EXISTING on a file", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
      {"TRUNCATE_EXISTING, no file", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts clean: the file is removed and is recreated with "hello" only when the case
    // needs it.
    fs::remove(host("f.bin"));
    if (c.exists) put("f.bin", "hello");
    // A marker value, so an expected ERROR_SUCCESS shows that the call cleared the last error
    // rather than leaving it untouched.
    SetLastError(12345);
    HANDLE h = open("f.bin", GENERIC_READ | GENERIC_WRITE, c.disposition);
    // CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed and still set
    // ERROR_ALREADY_EXISTS, so the error is checked even when a handle comes back.
    EXPECT_EQ(c.error, GetLastError());
    EXPECT_EQ(c.opens, h != INVALID_HANDLE_VALUE);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    if (c.content_after != nullptr) {
      EXPECT_EQ(c.content_after, get("f.bin"));
    } else {
      EXPECT_FALSE(fs::exists(host("f.bin")));
    }
  }
}

TEST_F(FilesTest, MissingFolderIsPathNotFound) {
  SetLastError(0);
  // The folder "no" does not exist, which gives ERROR_PATH_NOT_FOUND rather than
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(INVALID_HANDLE_VALUE, open("no\\such.txt", GENERIC_READ, OPEN_EXISTING));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
}

TEST_F(FilesTest, WriteThenReadToTheEnd) {
  HANDLE h = open("data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
  EXPECT_EQ(10u, n);
  EXPECT_TRUE(FlushFileBuffers(h));
  // The write left the pointer at 10; SetFilePointer returns the new position, 0.
  EXPECT_EQ(0u, SetFilePointer(h, 0, nullptr, FILE_BEGIN));
  char buf[16] = {};
  EXPECT_TRUE(ReadFile(h, buf, 6, &n, nullptr));
  EXPECT_EQ(6u, n);
  EXPECT_EQ(std::string("012345"), std::string(buf, 6));
  // A read across the end returns what is left; at the end, TRUE with 0.
  EXPECT_TRUE(ReadFile(h, buf, 16, &n, nullptr));
  // 10 bytes written, 6 already read, so 4 are left.
  EXPECT_EQ(4u, n);
  EXPECT_TRUE(ReadFile(h, buf, 16, &n, nullptr));
  EXPECT_EQ(0u, n);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ("0123456789", get("data.bin"));
  // The handle is gone.
  SetLastError(0);
  // A second close fails, and so does any use of the closed handle.
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
}

TEST_F(FilesTest, AccessIsChecked) {
  put("ro.bin", "abc");
  HANDLE h = open("ro.bin", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  // n starts at 7, so the check below shows that a failed write sets the count to 0.
  DWORD n = 7;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_EQ(0u, n);
  CloseHandle(h);
  EXPECT_EQ("abc", get("ro.bin"));
}

TEST_F(FilesTest, WriteOnAFullDiskFails) {
  // A path without a drive maps to the host path, here /dev/full, where every write fails with
  // ERROR_DISK_FULL.
  HANDLE h = CreateFileA("\\dev\\full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD n = 7;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(h, "abc", 3, &n, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_DISK_FULL), GetLastError());
  EXPECT_EQ(0u, n);
  CloseHandle(h);
}

TEST_F(FilesTest, SetFilePointerAndGetFileSize) {
  put("p.bin", std::string(100, 'x'));
  HANDLE h = open("p.bin", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  // On the 100-byte file: 40 from the start, then 40 - 10 = 30, then 100 - 10 = 90 from the end.
  EXPECT_EQ(40u, SetFilePointer(h, 40, nullptr, FILE_BEGIN));
  EXPECT_EQ(30u, SetFilePointer(h, -10, nullptr, FILE_CURRENT));
  EXPECT_EQ(90u, SetFilePointer(h, -10, nullptr, FILE_END));
  // Before the start: fails and leaves the pointer where it was.
  SetLastError(0);
  // 90 - 91 would be -1, before the start of the file.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, -91, nullptr, FILE_CURRENT));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());
  EXPECT_EQ(90u, SetFilePointer(h, 0, nullptr, FILE_CURRENT));
  // With a high part the distance is 64 bits and the position is reported
  // in both halves; 0xFFFFFFFF is a valid low half, told apart by the error.
  LONG high = 1;
  // With high 1 the target is 0x1_0000_0010, past 4 GB; the low half 0x10 is returned and high
  // stays 1.
  EXPECT_EQ(0x10u, SetFilePointer(h, 0x10, &high, FILE_BEGIN));
  EXPECT_EQ(1, high);
  high = 0;
  SetLastError(12345);
  // High 0 and low 0xFFFFFFFF make the legal position 4 GB - 1, whose low half equals
  // INVALID_SET_FILE_POINTER; NO_ERROR is what shows the call succeeded.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, -1, &high, FILE_BEGIN));
  EXPECT_EQ(static_cast<DWORD>(NO_ERROR), GetLastError());
  EXPECT_EQ(0, high);
  // High -1 and low 0 make -4 GB, and 100 - 4 GB is before the start.
  high = -1;  // -4 GB from the end: before the start
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, 0, &high, FILE_END));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), GetLastError());
  high = -1;  // -2 as 64 bits
  // High -1 and low -2 combine to -2 as 64 bits, so 100 - 2 = 98 with a high half of 0.
  EXPECT_EQ(98u, SetFilePointer(h, -2, &high, FILE_END));
  EXPECT_EQ(0, high);
  // Without a high part a position past 4 GB cannot be reported.
  EXPECT_EQ(0x7FFFFFFFu, SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_BEGIN));
  // 0x7FFFFFFF twice gives 0xFFFFFFFE, which still fits in 32 bits.
  EXPECT_EQ(0xFFFFFFFEu, SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT));
  // A third step would pass 4 GB and cannot be reported without a high part, so it fails and the
  // pointer stays at 0xFFFFFFFE.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT));
  EXPECT_NE(static_cast<DWORD>(NO_ERROR), GetLastError());
  EXPECT_EQ(0xFFFFFFFEu, SetFilePointer(h, 0, nullptr, FILE_CURRENT));
  // 7 is none of FILE_BEGIN, FILE_CURRENT or FILE_END.
  EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, 1, nullptr, 7));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

  DWORD size_high = 99;
  // Seeking does not change the size, still 100; size_high starts at 99 to show that the call
  // writes it.
  EXPECT_EQ(100u, GetFileSize(h, &size_high));
  EXPECT_EQ(0u, size_high);
  // Writing past the end extends the file.
  EXPECT_EQ(200u, SetFilePointer(h, 200, nullptr, FILE_BEGIN));
  DWORD n;
  EXPECT_TRUE(WriteFile(h, "y", 1, &n, nullptr));
  // One byte written at 200 makes the file 201 bytes long.
  EXPECT_EQ(201u, GetFileSize(h, nullptr));
  CloseHandle(h);
  SetLastError(0);
  // Once the handle is closed the size cannot be read.
  EXPECT_EQ(INVALID_FILE_SIZE, GetFileSize(h, nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(FilesTest, CyrillicNamesAndBackslashes) {
  ASSERT_TRUE(CreateDirectoryA(win("\xCF\xE0\xEF\xEA\xE0").c_str(), nullptr));  // "Папка"
  // "Папка\Игроки.txt" in code page 1251 names the UTF-8 file on disk.
  std::string name = "\xCF\xE0\xEF\xEA\xE0\\\xC8\xE3\xF0\xEE\xEA\xE8.txt";
  HANDLE h = open(name, GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD n;
  EXPECT_TRUE(WriteFile(h, "ok", 2, &n, nullptr));
  CloseHandle(h);
  // On the host the same file carries a UTF-8 name in the UTF-8 folder.
  EXPECT_EQ("ok", get("Папка/Игроки.txt"));
  // The same file through CreateFileW, with forward slashes.
  std::u16string wide = winapi_utf8_to_utf16(dir_ + "/Папка/Игроки.txt");
  // CreateFileW also takes a host path with forward slashes and no drive; the cast is needed
  // because the string holds char16_t.
  h = CreateFileW(reinterpret_cast<LPCWSTR>(wide.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                  0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  EXPECT_EQ(2u, GetFileSize(h, nullptr));
  CloseHandle(h);
  // A folder reports FILE_ATTRIBUTE_DIRECTORY and no other attribute.
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY),
            GetFileAttributesA(win("\xCF\xE0\xEF\xEA\xE0").c_str()));
}

TEST(PathMapping, WindowsToHost) {
  struct {
    const char* windows;
    const char* host;
  } cases[] = {
      {"Z:\\a\\b.txt", "/a/b.txt"},
      {"\\a\\b", "/a/b"},
      {"z:/a/b", "/a/b"},
      {"Z:\\", "/"},
      {"Z:", "/"},
      {"a\\b.txt", "a/b.txt"},
      {"C:\\x", "/x"},
      {"/already/host", "/already/host"},
  };
  // A drive letter of any case, or any letter at all, maps to the root, a bare drive included;
  // relative paths stay relative and host paths pass through unchanged.
  for (const auto& c : cases) EXPECT_EQ(c.host, winapi_to_host_path(c.windows)) << c.windows;
}

TEST(PathMapping, HostToWindows) {
  // A trailing slash is dropped and ".." is resolved.
  EXPECT_EQ("Z:\\a\\b", winapi_to_windows_path("/a/b/"));
  EXPECT_EQ("Z:\\a\\c", winapi_to_windows_path("/a/b/../c"));
  EXPECT_EQ("Z:\\", winapi_to_windows_path("/"));
  std::string cwd = fs::current_path().string();
  // A relative host path is resolved against the current directory.
  EXPECT_EQ(winapi_to_windows_path(cwd) + "\\rel.txt", winapi_to_windows_path("rel.txt"));
}

TEST_F(FilesTest, MoveFileEx) {
  put("a.txt", "new");
  put("b.txt", "old");
  SetLastError(0);
  // Without MOVEFILE_REPLACE_EXISTING an existing target is kept: the move fails and both files
  // stay as they were.
  EXPECT_FALSE(MoveFileExA(win("a.txt").c_str(), win("b.txt").c_str(), 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  EXPECT_EQ("new", get("a.txt"));
  EXPECT_EQ("old", get("b.txt"));

  EXPECT_TRUE(MoveFileExA(win("a.txt").c_str(), win("b.txt").c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_FALSE(fs::exists(host("a.txt")));
  EXPECT_EQ("new", get("b.txt"));

  EXPECT_TRUE(MoveFileExA(win("b.txt").c_str(), win("c.txt").c_str(), 0));
  EXPECT_EQ("new", get("c.txt"));
  SetLastError(0);
  // b.txt was moved away, so the source is missing.
  EXPECT_FALSE(MoveFileExA(win("b.txt").c_str(), win("d.txt").c_str(), 0));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

TEST_F(FilesTest, DeleteAttributesAndFolders) {
  put("f.txt", "x");
  // A plain file reports FILE_ATTRIBUTE_NORMAL.
  EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), GetFileAttributesA(win("f.txt").c_str()));
  EXPECT_TRUE(DeleteFileA(win("f.txt").c_str()));
  SetLastError(0);
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(win("f.txt").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_FALSE(DeleteFileA(win("f.txt").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

  EXPECT_TRUE(CreateDirectoryA(win("sub").c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryA(win("sub").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
  // The parent folder x is missing and CreateDirectoryA does not make it, so the path is not
  // found.
  EXPECT_FALSE(CreateDirectoryA(win("x\\y").c_str(), nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), GetLastError());
  // A folder is neither opened as a file nor deleted as one.
  EXPECT_EQ(INVALID_HANDLE_VALUE, open("sub", GENERIC_READ, OPEN_EXISTING));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
  EXPECT_FALSE(DeleteFileA(win("sub").c_str()));
  EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
}

// Names with letters outside code page 1251 reach the disk through the
// UTF-16 functions: create, rename over another file, delete.
TEST_F(FilesTest, WideNamesOutsideTheAnsiCodePage) {
  // Builds the UTF-16 Windows path of a UTF-8 name in the test folder.
  auto wide = [&](const std::string& utf8_name) {
    return winapi_utf8_to_utf16(winapi_to_windows_path(dir_) + "\\" + utf8_name);
  };
  const std::u16string a = wide("j\u00fcrgen-\u6587.new"), b = wide("j\u00fcrgen-\u6587.dat");
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(a.c_str()), GENERIC_WRITE, 0, nullptr,
                         CREATE_NEW, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  DWORD n;
  EXPECT_TRUE(WriteFile(h, "ok", 2, &n, nullptr));
  EXPECT_TRUE(FlushFileBuffers(h));
  CloseHandle(h);
  // The target exists, so the move has to replace it.
  put("j\u00fcrgen-\u6587.dat", "old");
  EXPECT_TRUE(MoveFileExW(reinterpret_cast<LPCWSTR>(a.c_str()),
                          reinterpret_cast<LPCWSTR>(b.c_str()),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ("ok", get("j\u00fcrgen-\u6587.dat"));
  EXPECT_FALSE(fs::exists(host("j\u00fcrgen-\u6587.new")));
  SetLastError(0);
  // The source is gone after the move, so a second move finds nothing.
  EXPECT_FALSE(MoveFileExW(reinterpret_cast<LPCWSTR>(a.c_str()),
                           reinterpret_cast<LPCWSTR>(b.c_str()), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_TRUE(DeleteFileW(reinterpret_cast<LPCWSTR>(b.c_str())));
  EXPECT_FALSE(fs::exists(host("j\u00fcrgen-\u6587.dat")));
  EXPECT_FALSE(DeleteFileW(reinterpret_cast<LPCWSTR>(b.c_str())));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

// What a handle is open on, and the path it has after links are followed.
TEST_F(FilesTest, FileTypesAndFinalPaths) {
  put("real.dat", "x");
  // link.dat is a symbolic link to real.dat.
  fs::create_symlink(host("real.dat"), host("link.dat"));
  // A named pipe with read and write for the owner only.
  ASSERT_EQ(0, mkfifo(host("pipe").c_str(), 0600));
  const std::pair<std::string, DWORD> cases[] = {
      {win("real.dat"), FILE_TYPE_DISK},
      {"Z:\\dev\\null", FILE_TYPE_CHAR},
      {win("pipe"), FILE_TYPE_PIPE},  // opened at once, with no writer
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    // Access 0 opens the handle only to query it, with neither reading nor writing.
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_EQ(type, GetFileType(h));
    CloseHandle(h);
  }
  HANDLE h = CreateFileA(win("link.dat").c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  WCHAR small[4];
  // A 4-character buffer is too small, so the call returns the size needed, which counts the
  // terminator.
  const DWORD needed = GetFinalPathNameByHandleW(h, small, 4, 0);
  WCHAR path[512];
  // With room, the length returned leaves out the terminator, one less than needed.
  const DWORD length = GetFinalPathNameByHandleW(h, path, 512, 0);
  CloseHandle(h);
  // The link is followed: the final path is "\\?\" and the Windows path of real.dat.
  const std::string expected = "\\\\?\\" + win("real.dat");
  EXPECT_EQ(expected.size() + 1, needed);
  EXPECT_EQ(expected, winapi_utf16_to_utf8(std::u16string(path, length)));
  // The "\\?\\" form names the same file.
  h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
}

// A host folder whose name is not UTF-8 (Latin-1 "J\xfcrgen") keeps its
// bytes through a Windows path and back: the module path, then a file in it.
TEST_F(FilesTest, NamesThatAreNotUtf8SurviveTheRoundTrip) {
  const std::string folder = host("J\xfcrgen\xff");
  fs::create_directory(folder);
  // Converting to UTF-16 and back keeps the bytes that are not UTF-8 exactly.
  EXPECT_EQ(folder, winapi_utf16_to_utf8(winapi_utf8_to_utf16(folder)));
  winapi_set_host_folder(folder);
  WCHAR module[512];
  const DWORD length = GetModuleFileNameW(nullptr, module, 512);
  std::u16string path(module, length);
  // Keeps everything up to and including the last backslash, the folder of the module, and adds a
  // file name.
  path = path.substr(0, path.rfind(u'\\') + 1) + u"player_info.dat";
  HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_WRITE, 0, nullptr,
                         CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  CloseHandle(h);
  // The file is created in the folder with the non-UTF-8 name, under its original bytes.
  EXPECT_TRUE(fs::exists(folder + "/player_info.dat"));
}

}  // namespace
