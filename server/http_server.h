#pragma once

// The HTTP layer of the reference server: Boost.Beast's strict parser (through RequestReader)
// and Boost.Asio's event loop. One thread moves the bytes of every connection, so a client that
// waits or trickles holds no thread; the routes run on a few worker threads.
//
// - A connection waits at most `idle` for each request's first byte; the head must then arrive
//   within `headerTime` and the body within `bodyTime` of that byte, however slowly it trickles.
// - Every body is bounded before it is read: a route says from the head how much body it takes
//   (none: a request with a body is refused, 400), a declared length above that is refused
//   (413) without reading, and a chunked body is cut off (413) when its running total passes it.
// - A body that has passed its first `bodyGrace` must keep coming at `minBodyRate` on average,
//   or its connection ends: a client trickling a byte at a time holds its place for seconds, not
//   for the whole body time.
// - What the bodies being read may hold together is bounded (BodyBudget, with a share per peer
//   address): a body that does not fit waits, unread, up to `bodyWait` for room, and is then
//   refused (503).
// - At most `maxConnections` connections are open; a new one then waits until one ends, and
//   connections idle between requests give their place up to it after a moment. With none
//   idle, a request waiting for its turn is refused (503) to make room, else the connection
//   whose body comes slowest is ended. A refused connection reading the rest of what its
//   client sends (see below) holds no place.
// - A refusal (any status from 400 up) ends the connection after its answer ("Connection:
//   close"); the unread rest of its body is read and dropped for a short while, never taken for
//   another request.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/result.h"
#include "server/body_stream.h"
#include "server/request_reader.h"
#include "server/connection_limits.h"

namespace fishmap::server {

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  // When set, the body is sent in chunks as this produces them, on a worker thread.
  BodyStream stream;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Requests of one kind limited in number: at most `capacity` are read and served at once. The
// others wait, holding no thread and none of their body, for at most `maxWait`; then they are
// refused (503).
class RequestGate {
 public:
  RequestGate(std::size_t capacity, std::chrono::milliseconds maxWait) : capacity_(capacity), maxWait_(maxWait) {}
  std::size_t capacity() const { return capacity_; }
  std::chrono::milliseconds maxWait() const { return maxWait_; }

 private:
  friend class HttpServer;
  std::size_t capacity_;
  std::chrono::milliseconds maxWait_;
};

// What a route makes of a request's head before any of its body is read.
struct Admission {
  int refuse = 0;           // a status to refuse the request with at once; 0 to serve it
  std::size_t maxBody = 0;  // the most body the route takes; 0: none (a request with one is refused)
  RequestGate* gate = nullptr;
  // Served in the workers' heavy lane (long jobs such as password hashing, given a bounded share
  // of the workers so that they never hold up the other requests).
  bool heavy = false;
};

class HttpServer {
 public:
  struct Routes {
    // On the connections' thread, from the head alone: must be quick.
    std::function<Admission(const HttpRequest& head)> admit;
    // On a worker thread, with the whole request.
    std::function<HttpResponse(HttpRequest& request)> handle;
    // The answer of a refusal the layer makes itself (400, 413, 414, 416, 503...).
    std::function<HttpResponse(int status)> refusal;
    // Told of every answer just before it goes out, on the connections' thread.
    std::function<void(const HttpRequest& request, int status)> answered;
  };

  HttpServer(ConnectionLimits limits, std::size_t maxBodyBytes, std::size_t workers, Routes routes);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds (port 0 picks a free port) and answers the bound port.
  fm::Result<int> listen(const std::string& host, int port);
  // Serves on a thread of its own until stop().
  void start();
  void stop();

 private:
  struct Impl;
  class Connection;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fishmap::server
