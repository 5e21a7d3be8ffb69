// Stand-ins for what a test cannot otherwise arrange, also when it runs as
// root: a full disk (the process's file size limit, RLIMIT_FSIZE, makes
// writes beyond it fail as on a full disk) and a write-protected file (root
// ignores file modes, so the check runs as the unprivileged user "nobody"
// in a child process).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>

// While it lives, no file of this process grows beyond `bytes`: a write past
// that fails (EFBIG) instead of raising SIGXFSZ. The former limit and signal
// disposition come back at the end of the scope.
class full_disk_scope {
 public:
  explicit full_disk_scope(uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &former_);
    previous_signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = former_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~full_disk_scope() {
    setrlimit(RLIMIT_FSIZE, &former_);
    signal(SIGXFSZ, previous_signal_);
  }
  full_disk_scope(const full_disk_scope&) = delete;
  full_disk_scope& operator=(const full_disk_scope&) = delete;

 private:
  rlimit former_{};
  sighandler_t previous_signal_ = SIG_DFL;
};

// For a death test's child: when running as root, becomes the user "nobody"
// (65534), for whom file modes hold. True when file modes now hold.
inline bool file_modes_hold() {
  if (geteuid() != 0) return true;
  return setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0;
}
