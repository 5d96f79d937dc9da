#include "platform/foundation/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace fm::log {

namespace {

// Kept for the whole life of the process (never destroyed): worker threads may still write a
// line while the process exits.
std::mutex& mutex() {
  static auto* m = new std::mutex;
  return *m;
}
// Lines since the last takeCaptured(), and since the start (bounded, oldest dropped first).
std::vector<std::string>& pending() {
  static auto* v = new std::vector<std::string>;
  return *v;
}
std::vector<std::string>& all() {
  static auto* v = new std::vector<std::string>;
  return *v;
}
std::atomic<bool> echo{true};
// Under the mutex.
std::function<void(const std::string&)>& echoWriter() {
  static auto* w = new std::function<void(const std::string&)>;
  return *w;
}
constexpr std::size_t kMaxKept = 100000;

void keep(std::vector<std::string>& lines, const std::string& message) {
  if (lines.size() >= kMaxKept) lines.erase(lines.begin(), lines.begin() + kMaxKept / 10);
  lines.push_back(message);
}

}  // namespace

void line(const std::string& message) {
  std::lock_guard lock(mutex());
  keep(pending(), message);
  keep(all(), message);
  if (!echo.load()) return;
  if (echoWriter()) {
    echoWriter()(message);
  } else {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
  }
}

std::vector<std::string> takeCaptured() {
  std::lock_guard lock(mutex());
  std::vector<std::string> out;
  out.swap(pending());
  return out;
}

std::vector<std::string> captured() {
  std::lock_guard lock(mutex());
  return all();
}

void clearCaptured() {
  std::lock_guard lock(mutex());
  pending().clear();
  all().clear();
}

void setEcho(bool on) { echo.store(on); }

void setEchoWriter(std::function<void(const std::string&)> writer) {
  std::lock_guard lock(mutex());
  echoWriter() = std::move(writer);
}

}  // namespace fm::log
