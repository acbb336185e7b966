// platform/linux/file_lock_linux.cpp — the cross-process file lock on Linux: flock on "<path>.lock".
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/platform.h"

namespace morlo::platform {

FileLock::FileLock(const std::filesystem::path& path) {
  std::filesystem::path lock_path = path;
  lock_path += ".lock";
  if (lock_path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(lock_path.parent_path(), ec);
  }
  // Close-on-exec: a child that inherited the descriptor would hold the lock after we let go.
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    ::close(fd);
    return;
  }
  handle_ = fd;
}

FileLock::~FileLock() {
  if (handle_ == invalid_handle()) return;
  int fd = static_cast<int>(handle_);
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

}  // namespace morlo::platform
