#include "platform/store/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace fm::store {

namespace {

Error fileError(const std::string& what, int err) {
  return Error{"file", err, what + ": " + std::strerror(err)};
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<bool> copyFileIfAbsent(const std::string& from, const std::string& to) {
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return false;

  Fd in;
  in.fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in.fd < 0) return fileError("cannot read " + from, errno);

  static std::atomic<unsigned> counter{0};
  const std::string temporary =
      to + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  Fd out;
  out.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out.fd < 0) return fileError("cannot write " + temporary, errno);

  char buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || !writeAll(out.fd, buffer, static_cast<std::size_t>(n))) {
      int err = errno;
      ::unlink(temporary.c_str());
      return fileError("cannot copy " + from, err);
    }
    if (n == 0) break;
  }
  if (::fsync(out.fd) != 0) {
    int err = errno;
    ::unlink(temporary.c_str());
    return fileError("cannot flush " + temporary, err);
  }
  ::close(out.fd);
  out.fd = -1;

  // link() fails when the name exists, so a file that appeared meanwhile is never replaced.
  int linked = ::link(temporary.c_str(), to.c_str());
  int err = errno;
  ::unlink(temporary.c_str());
  if (linked != 0) {
    if (err == EEXIST) return false;
    return fileError("cannot install " + to, err);
  }
  Fd folder;
  folder.fd = ::open(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd >= 0) (void)::fsync(folder.fd);
  return true;
}

Result<std::string> moveStoreAside(const std::string& path) {
  auto present = [](const std::string& name) {
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0;
  };
  std::string aside;
  for (int n = 1;; ++n) {
    aside = path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n));
    bool taken = false;
    for (const char* suffix : {"", "-wal", "-shm"}) taken = taken || present(aside + suffix);
    if (!taken) break;
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) return fileError("cannot move " + path + " aside", errno);
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string companion = path + suffix;
    if (!present(companion)) continue;
    // Left beside the next store, a companion would be read as part of it.
    if (::rename(companion.c_str(), (aside + suffix).c_str()) != 0 && ::unlink(companion.c_str()) != 0)
      return fileError("cannot move " + companion + " aside", errno);
  }
  return aside;
}

}  // namespace fm::store
