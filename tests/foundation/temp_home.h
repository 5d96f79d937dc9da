#pragma once

// A fresh phone for each test: an empty home folder of its own (removed afterwards), the regional
// settings back at their defaults, and the console captured and quiet.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/user_defaults.h"

namespace fishmap_test {

class TempHome {
 public:
  TempHome() {
    static std::atomic<int> counter{0};
    path_ = (std::filesystem::temp_directory_path() /
             ("fishmap-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                .string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    fm::phone::setHome(path_);
    fm::phone::setTimeZone("Europe/Bucharest");
    fm::phone::setLocale("ro_RO");
    fm::UserDefaults::resetStandardForTests();
    fm::log::setEcho(false);
    fm::log::clearCaptured();
  }
  ~TempHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace fishmap_test
