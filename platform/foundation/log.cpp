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

void line(const std::string& text) {
  const std::string message = escaped(text);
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

std::string escaped(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escapeByte = [&out](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      escapeByte(c);
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // C1 controls (U+0080 to U+009F), which some terminals act on.
      escapeByte(c);
      escapeByte(static_cast<unsigned char>(text[++i]));
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      // The Unicode line and paragraph separators.
      escapeByte(c);
      escapeByte(static_cast<unsigned char>(text[++i]));
      escapeByte(static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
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
