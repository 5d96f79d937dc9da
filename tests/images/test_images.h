#pragma once

// Small pictures as file bytes, a loopback image server and a bounded wait on the run loop.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/value.h"

namespace tk::testing {

// A w x h picture of one colour as PNG or JPEG bytes.
fm::Bytes pngBytes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);
fm::Bytes jpegBytes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Runs what is due on the main queue until the condition holds; false after `seconds` of real
// time. It does not wait for idle, so it can look while a transfer is still held.
template <class Condition>
bool runUntil(Condition condition, double seconds = 10.0) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    fm::dispatch::runloop::runOnce();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Serves fixed replies by path on 127.0.0.1; a path may be held until released.
class ImageServer {
 public:
  ImageServer();
  ~ImageServer();

  void serve(const std::string& path, int status, const fm::Bytes& body);
  void hold(const std::string& path);
  void release(const std::string& path);
  int hits(const std::string& path) const;
  std::string url(const std::string& path) const;

 private:
  struct Reply {
    int status = 200;
    std::string body;
  };
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, bool> held_;
  std::map<std::string, int> hits_;
  bool stopping_ = false;
};

// A loopback address nobody listens on.
std::string closedPortURL(const std::string& path);

}  // namespace tk::testing
