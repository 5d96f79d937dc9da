#pragma once

// The reference server: the application's request paths over HTTP on a loopback port, backed by
// the Store. start() binds (port 0 picks a free port) and serves on threads of its own until
// stop().

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "server/connection_limits.h"
#include "server/http_server.h"


namespace fishmap::server {

class Store;

// An answer that stands in for a route's own (tests provoke refusals and malformed replies
// with it).
struct StubbedReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
};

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
  // Photo uploads served at once (each is decoded whole before it is scaled down).
  static constexpr std::size_t kImagesAtOnce = 2;

  HttpServer::Routes makeRoutes();
  HttpResponse handleForm(HttpRequest& request);
  HttpResponse handlePage(HttpRequest& request);
  void writeLog(const std::string& line) const;

  Options options_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<RequestGate> imageGate_;
  std::unique_ptr<HttpServer> http_;
  int port_ = 0;
};

}  // namespace fishmap::server
