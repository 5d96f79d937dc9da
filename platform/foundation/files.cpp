#include "platform/foundation/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fm::files {

namespace fs = std::filesystem;

namespace {

Error fileError(int code, const std::string& what, const std::string& path) {
  return Error{"file", code, what + " " + path + ": " + std::strerror(code)};
}

Error fileError(const std::error_code& ec, const std::string& what, const std::string& path) {
  return Error{"file", ec.value(), what + " " + path + ": " + ec.message()};
}

Result<Bytes> readAll(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fileError(errno, "cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fileError(EISDIR, "cannot read", path);
  }
  Bytes out;
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return fileError(err, "cannot read", path);
    }
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return out;
}

Status writeAll(int fd, const std::uint8_t* data, std::size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fileError(errno, "cannot write", path);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Ok{};
}

// The new content goes to a temporary file beside the target (same file system, so the rename is
// atomic) and is flushed to disk before it replaces the target.
Status replaceAtomically(const std::string& path, const std::uint8_t* data, std::size_t size) {
  if (path.empty()) return Error{"file", EINVAL, "cannot write a file without a path"};
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fileError(errno, "cannot create a temporary file for", path);
  Status written = writeAll(fd, data, size, path);
  if (written.ok() && ::fsync(fd) != 0) written = fileError(errno, "cannot flush", path);
  // mkostemp made the file private (0600), and so it stays.
  if (::close(fd) != 0 && written.ok()) written = fileError(errno, "cannot close", path);
  if (written.ok() && ::rename(temp.c_str(), path.c_str()) != 0)
    written = fileError(errno, "cannot replace", path);
  if (!written.ok()) ::unlink(temp.c_str());
  return written;
}

}  // namespace

Result<Bytes> read(const std::string& path) { return readAll(path); }

Result<std::string> readText(const std::string& path) {
  Result<Bytes> bytes = readAll(path);
  if (!bytes.ok()) return bytes.error();
  return std::string(bytes->begin(), bytes->end());
}

Status writeAtomically(const std::string& path, const Bytes& data) {
  return replaceAtomically(path, data.data(), data.size());
}

Status writeAtomically(const std::string& path, std::string_view data) {
  return replaceAtomically(path, reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

bool exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

Status makeDirectories(const std::string& path) {
  if (path.empty()) return Error{"file", EINVAL, "cannot create a folder without a path"};
  std::error_code ec;
  fs::path made;
  for (const fs::path& part : fs::path(path).lexically_normal()) {
    made /= part;
    if (part.empty() || fs::is_directory(made, ec)) continue;
    if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return fileError(errno, "cannot create the folder", path);
  }
  if (!fs::is_directory(path, ec)) return fileError(ENOTDIR, "cannot create the folder", path);
  return Ok{};
}

Status makePrivateFile(const std::string& path) {
  if (path.empty()) return Error{"file", EINVAL, "cannot create a file without a path"};
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? Status(Ok{}) : fileError(errno, "cannot create", path);
  ::close(fd);
  return Ok{};
}

Status remove(const std::string& path) {
  if (path.empty()) return Error{"file", EINVAL, "cannot remove a file without a path"};
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return fileError(ec, "cannot remove", path);
  return Ok{};
}

Status copy(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) return fileError(ec, "cannot copy " + from + " to", to);
    return Ok{};
  }
  Result<Bytes> bytes = readAll(from);
  if (!bytes.ok()) return bytes.error();
  return writeAtomically(to, *bytes);
}

Result<double> modificationTime(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fileError(errno, "cannot read the time of", path);
  return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

Status setModificationTime(const std::string& path, double secondsSince1970) {
  double whole = std::floor(secondsSince1970);
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // the access time stays
  times[1].tv_sec = static_cast<time_t>(whole);
  times[1].tv_nsec = static_cast<long>((secondsSince1970 - whole) * 1e9);
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    return fileError(errno, "cannot set the time of", path);
  return Ok{};
}

}  // namespace fm::files
