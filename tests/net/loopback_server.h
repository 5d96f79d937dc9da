#pragma once

// A small HTTP server on a loopback port that records every request and answers with a set
// reply or a handler of the test's choosing, plus raw sockets that misbehave on purpose.

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fm::testing {

struct RecordedRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // the query part of the target (form fields of the body excluded)
  std::string body;   // exact bytes
  httplib::Headers headers;

  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
  std::size_t headerCount(const std::string& name) const { return headers.count(name); }
};

class LoopbackServer {
 public:
  using Handler = std::function<void(const RecordedRequest&, httplib::Response&)>;

  explicit LoopbackServer(std::size_t threads = 16) {
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_.set_payload_max_length(512u * 1024u * 1024u);
    server_.set_tcp_nodelay(true);
    // Bodies are read raw: the server would otherwise refuse form bodies over 8 kB (a photo)
    // and fold their fields into the query parameters.
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& read) {
      std::string body;
      read([&](const char* data, size_t size) {
        body.append(data, size);
        return true;
      });
      record(req, body, res);
    });
    server_.Get(".*",
                [this](const httplib::Request& req, httplib::Response& res) { record(req, req.body, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    widenBacklog(port_);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return "http://" + host() + path; }

  // Every request gets this reply, unless a handler is set.
  void setReply(int status, std::string body, std::string contentType = "application/json") {
    std::lock_guard lock(mutex_);
    status_ = status;
    body_ = std::move(body);
    contentType_ = std::move(contentType);
    handler_ = nullptr;
  }
  void setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
  }

  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::size_t requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

 private:
  void record(const httplib::Request& req, std::string body, httplib::Response& res) {
    RecordedRequest r{req.method, req.path, queryOf(req), std::move(body), req.headers};
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(r);
      handler = handler_;
      if (!handler) {
        res.status = status_;
        res.set_content(body_, contentType_.c_str());
      }
    }
    if (handler) handler(r, res);  // outside the lock: a handler may wait
  }

  static std::string queryOf(const httplib::Request& req) {
    std::string query;
    for (const auto& [key, value] : req.params) {
      if (!query.empty()) query += "&";
      query += value.empty() ? key : key + "=" + value;
    }
    return query;
  }

  // The server listens with a backlog of 5, so a burst of connections overflows it and the
  // kernel drops SYNs that the client only retries a second later. Listening again on the same
  // socket widens the queue.
  static void widenBacklog(int port) {
    for (int fd = 0; fd < 4096; ++fd) {
      int listening = 0;
      socklen_t optLen = sizeof listening;
      if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) != 0 || !listening) continue;
      sockaddr_in addr{};
      socklen_t len = sizeof addr;
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET)
        continue;
      if (ntohs(addr.sin_port) == port) ::listen(fd, 1024);
    }
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  int status_ = 200;
  std::string body_ = "{}";
  std::string contentType_ = "application/json";
  Handler handler_;
  std::vector<RecordedRequest> requests_;
};

// A loopback port where nothing listens: connecting is refused.
inline int closedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// A raw loopback listener. Silent: connections are accepted by the kernel and never answered.
// Resetting: each connection is accepted, its request read, then reset without a reply.
class RawListener {
 public:
  enum class Mode { Silent, Resetting };

  explicit RawListener(Mode mode) : mode_(mode) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 64);
    if (mode_ == Mode::Resetting) thread_ = std::thread([this] { resetLoop(); });
  }
  ~RawListener() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  void resetLoop() {
    while (!stopping_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      (void)::recv(c, buf, sizeof buf, 0);
      linger l{1, 0};  // close with a reset rather than an orderly shutdown
      ::setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
      ::close(c);
    }
  }

  Mode mode_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace fm::testing
