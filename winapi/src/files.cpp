// Files: CreateFile over open(2), reading, writing, the file pointer, and
// the few whole-file operations the plug-in and the host use.
#include "internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <map>

namespace winapi {

DWORD error_from_errno(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case ENOTEMPTY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_WRITE_FAULT;
  }
}

}  // namespace winapi

using namespace winapi;

namespace {

struct file_record {
  int fd;
  bool can_read;
  bool can_write;
  std::string path;  // host path, for the reason of a failed write
};

// The last write-side failure: the host path and the system's reason.
std::string write_failure;

void note_write_failure(int err, const std::string& path) {
  write_failure = path + ": " + std::strerror(err);
}

std::map<uintptr_t, file_record> files;

file_record* find_file(HANDLE handle) {
  auto it = files.find(reinterpret_cast<uintptr_t>(handle));
  if (it == files.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// ENOENT means a missing file when its folder exists, else a missing path.
DWORD missing_error(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  std::string dir = path.substr(0, slash);
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

void set_error_for(int err, const std::string& path) {
  SetLastError(err == ENOENT ? missing_error(path) : error_from_errno(err));
}

int open_retrying(const char* path, int flags) {
  int fd;
  // Without waiting: opening a pipe (FIFO) in the file system would block
  // until its other end is opened, and Windows has no such files. The file
  // is then used blocking, as every other.
  do fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

HANDLE create_file(const std::string& path, DWORD access, DWORD disposition) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool can_read = (access & GENERIC_READ) != 0;
  bool can_write = (access & GENERIC_WRITE) != 0;
  int mode = can_write ? (can_read ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (disposition == TRUNCATE_EXISTING && !can_write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  int fd = -1;
  bool existed = true;
  switch (disposition) {
    case CREATE_NEW:
      fd = open_retrying(path.c_str(), mode | O_CREAT | O_EXCL);
      existed = false;
      if (fd < 0 && errno == EEXIST) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      fd = open_retrying(path.c_str(), mode | (disposition == TRUNCATE_EXISTING ? O_TRUNC : 0));
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      // Open an existing file first, so the result can tell whether it existed.
      int extra = disposition == CREATE_ALWAYS ? O_TRUNC : 0;
      for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        fd = open_retrying(path.c_str(), mode | extra);
        if (fd >= 0 || errno != ENOENT) break;
        fd = open_retrying(path.c_str(), mode | O_CREAT | O_EXCL);
        existed = false;
        if (fd >= 0 || errno != EEXIST) break;
        existed = true;
      }
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (fd < 0) {
    if (can_write || disposition == CREATE_NEW || disposition == CREATE_ALWAYS)
      note_write_failure(errno, path);
    set_error_for(errno, path);
    return INVALID_HANDLE_VALUE;
  }
  // Windows opens no folder without FILE_FLAG_BACKUP_SEMANTICS.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  uintptr_t handle = new_handle_value();
  files[handle] = file_record{fd, can_read, can_write, path};
  bool reports_existing = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  SetLastError(reports_existing && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

namespace {

// A UTF-16 Windows path as a host path.
std::string wide_to_host_path(LPCWSTR path) {
  return to_host_path(utf16_to_utf8(std::u16string(path, unit_length(path))));
}

BOOL delete_file(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    set_error_for(errno, path);
    return FALSE;
  }
  return TRUE;
}

BOOL move_file(const std::string& from, const std::string& to, DWORD flags) {
  struct stat st;
  if (lstat(from.c_str(), &st) != 0) {
    set_error_for(errno, from);
    return FALSE;
  }
  int rc;
  if (flags & MOVEFILE_REPLACE_EXISTING) {
    // Replacing a folder is refused, as on Windows.
    struct stat target;
    if (stat(to.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    rc = rename(from.c_str(), to.c_str());
  } else {
    // Atomically refuse an existing target.
    rc = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {  // file system without RENAME_NOREPLACE
      if (lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
      } else {
        rc = rename(from.c_str(), to.c_str());
      }
    }
  }
  if (rc != 0) {
    note_write_failure(errno, to);
    set_error_for(errno, to);
    return FALSE;
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // Make the new directory entry durable before returning.
    size_t slash = to.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  return TRUE;
}

}  // namespace

extern "C" {

WINAPI_EXPORT HANDLE WINAPI CreateFileA(LPCSTR file_name, DWORD desired_access, DWORD share_mode,
                                        LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                                        DWORD flags_and_attributes, HANDLE template_file) {
  (void)share_mode, (void)security, (void)flags_and_attributes, (void)template_file;
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return create_file(ansi_to_host_path(file_name), desired_access, creation_disposition);
}

WINAPI_EXPORT HANDLE WINAPI CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                                        LPSECURITY_ATTRIBUTES security, DWORD creation_disposition,
                                        DWORD flags_and_attributes, HANDLE template_file) {
  (void)share_mode, (void)security, (void)flags_and_attributes, (void)template_file;
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return create_file(wide_to_host_path(file_name), desired_access, creation_disposition);
}

namespace {

// The open file behind `file` for a synchronous read or write of `count`
// bytes, or null with the last error set.
file_record* transfer_file(HANDLE file, const void* buffer, DWORD count, LPOVERLAPPED overlapped,
                           bool write) {
  file_record* f = find_file(file);
  if (f == nullptr) return nullptr;
  if (overlapped != nullptr || (buffer == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!(write ? f->can_write : f->can_read)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return f;
}

}  // namespace

WINAPI_EXPORT BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytes_to_read,
                                   LPDWORD bytes_read, LPOVERLAPPED overlapped) {
  if (bytes_read != nullptr) *bytes_read = 0;
  file_record* f = transfer_file(file, buffer, bytes_to_read, overlapped, false);
  if (f == nullptr) return FALSE;
  // Read until the request is met or the file ends; at the end of the file
  // the call succeeds with fewer (or zero) bytes.
  DWORD done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < bytes_to_read) {
    ssize_t n = read(f->fd, out + done, bytes_to_read - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (bytes_read != nullptr) *bytes_read = done;
      SetLastError(errno == EISDIR ? ERROR_ACCESS_DENIED : ERROR_READ_FAULT);
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (bytes_read != nullptr) *bytes_read = done;
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes_to_write,
                                    LPDWORD bytes_written, LPOVERLAPPED overlapped) {
  if (bytes_written != nullptr) *bytes_written = 0;
  file_record* f = transfer_file(file, buffer, bytes_to_write, overlapped, true);
  if (f == nullptr) return FALSE;
  DWORD done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < bytes_to_write) {
    ssize_t n = write(f->fd, in + done, bytes_to_write - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A short write is a failure: a full disk is ERROR_DISK_FULL.
      note_write_failure(n == 0 ? ENOSPC : errno, f->path);
      if (bytes_written != nullptr) *bytes_written = done;
      SetLastError(n == 0 ? ERROR_DISK_FULL : error_from_errno(errno));
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (bytes_written != nullptr) *bytes_written = done;
  return TRUE;
}

WINAPI_EXPORT DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high,
                                          DWORD move_method) {
  file_record* f = find_file(file);
  if (f == nullptr) return INVALID_SET_FILE_POINTER;
  // Without a high part the distance is a signed 32-bit value; with one, the
  // two form a signed 64-bit distance.
  int64_t move = distance_high == nullptr
                     ? static_cast<int64_t>(distance)
                     : static_cast<int64_t>(
                           (static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                           static_cast<uint32_t>(distance));
  int64_t base;
  struct stat st;
  switch (move_method) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = lseek(f->fd, 0, SEEK_CUR);
      break;
    case FILE_END:
      base = fstat(f->fd, &st) == 0 ? st.st_size : -1;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + move;
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // A position past 4 GB cannot be reported without a high part.
  if (distance_high == nullptr && target > static_cast<int64_t>(UINT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(f->fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (distance_high != nullptr) *distance_high = static_cast<LONG>(target >> 32);
  // INVALID_SET_FILE_POINTER is also a valid low part: callers tell the two
  // apart by the last error, so success clears it.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(target & 0xFFFFFFFF);
}

WINAPI_EXPORT DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high) {
  file_record* f = find_file(file);
  if (f == nullptr) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetLastError(error_from_errno(errno));
    return INVALID_FILE_SIZE;
  }
  uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size_high != nullptr) *size_high = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size & 0xFFFFFFFF);
}

WINAPI_EXPORT DWORD WINAPI GetFileType(HANDLE file) {
  file_record* f = find_file(file);
  if (f == nullptr) return FILE_TYPE_UNKNOWN;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetLastError(error_from_errno(errno));
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(st.st_mode)) return FILE_TYPE_DISK;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  // A block device is no file a program should read or replace as one.
  return FILE_TYPE_UNKNOWN;
}

WINAPI_EXPORT DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size,
                                                     DWORD flags) {
  (void)flags;
  file_record* f = find_file(file);
  if (f == nullptr) return 0;
  // The kernel knows the path the open file has now, links resolved.
  char target[PATH_MAX];
  std::string link = "/proc/self/fd/" + std::to_string(f->fd);
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  target[n] = 0;
  // As Windows reports it with VOLUME_NAME_DOS: "\\?\" and the drive path.
  std::u16string text = utf8_to_utf16("\\\\?\\" + to_windows_path(target));
  if (text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(text.size() + 1);
  }
  std::copy(text.begin(), text.end(), path);
  path[text.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(text.size());
}

WINAPI_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE file) {
  file_record* f = find_file(file);
  if (f == nullptr) return FALSE;
  if (!f->can_write) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fsync(f->fd) != 0) {
    note_write_failure(errno, f->path);
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI CloseHandle(HANDLE object) {
  file_record* f = find_file(object);
  if (f == nullptr) return FALSE;
  int fd = f->fd;
  const std::string path = std::move(f->path);
  files.erase(reinterpret_cast<uintptr_t>(object));
  // A write the system deferred can still fail here (e.g. on a network file
  // system); report it rather than lose it silently.
  if (close(fd) != 0 && errno != EINTR) {
    note_write_failure(errno, path);
    SetLastError(error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

WINAPI_EXPORT BOOL WINAPI DeleteFileA(LPCSTR file_name) {
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return delete_file(ansi_to_host_path(file_name));
}

WINAPI_EXPORT BOOL WINAPI DeleteFileW(LPCWSTR file_name) {
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return delete_file(wide_to_host_path(file_name));
}

WINAPI_EXPORT BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags) {
  if (existing == nullptr || new_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return move_file(ansi_to_host_path(existing), ansi_to_host_path(new_name), flags);
}

WINAPI_EXPORT BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR new_name, DWORD flags) {
  if (existing == nullptr || new_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return move_file(wide_to_host_path(existing), wide_to_host_path(new_name), flags);
}

WINAPI_EXPORT DWORD WINAPI GetFileAttributesA(LPCSTR file_name) {
  if (file_name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  std::string path = ansi_to_host_path(file_name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    set_error_for(errno, path);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  if (access(path.c_str(), W_OK) != 0) return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

WINAPI_EXPORT BOOL WINAPI CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
  (void)security;
  if (path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string host = ansi_to_host_path(path);
  if (mkdir(host.c_str(), 0777) != 0) {
    if (errno != EEXIST) note_write_failure(errno, host);
    // A missing parent folder is ERROR_PATH_NOT_FOUND here.
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"

WINAPI_EXPORT std::string winapi_take_write_failure() {
  std::string reason;
  reason.swap(write_failure);
  return reason;
}
