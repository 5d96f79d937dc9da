#pragma once

// The reference server: the application's request paths over HTTP on a loopback port, backed by
// the Store. start() binds (port 0 picks a free port) and serves on a thread of its own until
// stop().

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/result.h"

namespace httplib {
class Server;
}

namespace fishmap::server {

class Store;

class Server {
 public:
  struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    std::string dataDir;
    std::string seedDir;   // empty: start without seeding a new database
    std::string apiToken;  // required; requests without it are refused
    std::string socialPasswordMd5;
    std::size_t maxBodyBytes = 8 * 1024 * 1024;
    int passwordIterations = 50000;
    int threads = 16;
    // Where log lines go (request lines, confirmation links); standard error when empty.
    std::function<void(const std::string&)> log;
  };

  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens the data, binds and starts serving. The bound port is port() afterwards.
  fm::Status start();
  void stop();
  int port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string baseUrl() const;
  // Confirmation links written since start, newest last.
  std::vector<std::string> confirmationLinks() const;

 private:
  void installRoutes();
  void writeLog(const std::string& line) const;

  Options options_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace fishmap::server
