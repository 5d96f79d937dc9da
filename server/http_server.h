#pragma once

// The HTTP layer of the reference server: cpp-httplib's request parsing and routing, with the
// connection handling replaced so that no client can hold the server.
//
// - Every connection has a thread of its own, up to `maxConnections`; beyond that, new
//   connections wait, and connections idling between requests give their thread up at once.
// - A request's head must arrive within `headerTime` of its first byte and its body within
//   `bodyTime`, however slowly the bytes trickle in.
// - A refusal (any status from 400 up) ends the connection after its answer ("Connection:
//   close"), so the unread rest of a refused body is never read as further requests. A declared
//   body length that is not a plain number, or above the limit, is refused without reading it.

#include <httplib.h>

#include <atomic>
#include <functional>

#include "server/server.h"

namespace fishmap::server {

class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(ConnectionLimits limits);

  // Called from a handler: the connection ends after this answer.
  static void closeAfterReply();
  // Told of every answer just before it goes out, with its final status (the library's own
  // refusals included). This takes the library's post-routing handler, which the connection
  // handling needs: set this one instead.
  void onAnswer(std::function<void(const httplib::Request&, const httplib::Response&)> hook) {
    onAnswer_ = std::move(hook);
  }

 private:
  bool process_and_close_socket(socket_t sock) override;
  bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

  ConnectionLimits limits_;
  std::function<void(const httplib::Request&, const httplib::Response&)> onAnswer_;
  // Connections accepted that no thread is free for yet.
  std::atomic<std::size_t> waiting_{0};
};

}  // namespace fishmap::server
