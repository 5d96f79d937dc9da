#pragma once

// A fresh reference server, started as the README starts it: the `fishmap-server` program on a
// free loopback port over a new data folder, with the repository's seed.

#include <filesystem>
#include <memory>
#include <string>

#include "tests/host/child_process.h"

namespace fm::testing {

class ReferenceServer {
 public:
  // Starts it with its data in `dataDir` (made fresh) and its log in "<dataDir>.log"; address()
  // is empty when it did not start. It is stopped when this ends.
  explicit ReferenceServer(const std::filesystem::path& dataDir) {
    std::filesystem::remove_all(dataDir);
    // Its log goes to a file beside the data, so that it never waits on a full pipe.
    std::string command = std::string("exec '") + FISHMAP_SERVER_EXE + "' --port 0 --data '" + dataDir.string() +
                          "' 2>'" + dataDir.string() + ".log'";
    process_ = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sh", "-c", command},
                                              ChildProcess::Wiring::Pipes);
    // Its first line says where it listens; it ends (and the pipe with it) when it cannot.
    const std::string mark = "listening on ";
    if (process_->readUntil([](const std::string& out) { return out.find('\n') != std::string::npos; })) {
      const std::string& out = process_->out();
      if (out.rfind(mark, 0) == 0) address_ = "http://" + out.substr(mark.size(), out.find('\n') - mark.size());
    }
  }

  // "http://127.0.0.1:PORT"
  const std::string& address() const { return address_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string address_;
};

}  // namespace fm::testing
