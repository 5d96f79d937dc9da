#pragma once

// The reference server: the application's request paths over HTTP on a loopback port, backed by
// the Store. start() binds (port 0 picks a free port) and serves on a thread of its own until
// stop().

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/foundation/result.h"


namespace fishmap::server {

class Store;
class HttpServer;

// How long and how many: see server/http_server.h.
struct ConnectionLimits {
  std::size_t maxConnections = 256;
  std::size_t maxRequestsPerConnection = 100;
  std::chrono::milliseconds idle{5000};          // between requests on a kept-alive connection
  std::chrono::milliseconds headerTime{10000};   // first byte to the end of the head
  std::chrono::milliseconds bodyTime{60000};     // first byte to the end of the body
  std::chrono::milliseconds writeTimeout{10000};  // each write of the answer
};

// An answer that stands in for a route's own (tests provoke refusals and malformed replies
// with it).
struct StubbedReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
};

// A log line with its control characters (line breaks included) written as visible escapes.
std::string escapeForLog(std::string_view text);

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
    ConnectionLimits connections;
    // Where log lines go (request lines, confirmation links); standard error when empty.
    std::function<void(const std::string&)> log;
    // Asked for every form request that passed the token check, with its path and raw body;
    // an answer is sent instead of the route's. Empty: every route answers for itself.
    std::function<std::optional<StubbedReply>(const std::string& path, const std::string& body)> stub;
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
  std::unique_ptr<HttpServer> http_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace fishmap::server
