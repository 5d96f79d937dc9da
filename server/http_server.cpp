#include "server/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace fishmap::server {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Waits stay short so that a stopping server is noticed at once.
constexpr milliseconds kSlice{100};

// What the handlers of the request being served tell its connection.
struct ConnectionState {
  bool close = false;
};
thread_local ConnectionState* currentConnection = nullptr;

// A thread for each connection, up to a limit. `waiting` counts the connections that no thread
// is free for: connections idling between requests watch it and give their thread up.
class ConnectionPool final : public httplib::TaskQueue {
 public:
  ConnectionPool(std::size_t limit, std::atomic<std::size_t>& waiting)
      : limit_(std::max<std::size_t>(1, limit)), waiting_(waiting) {}

  void enqueue(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(fn));
    if (jobs_.size() > free_ && threads_.size() < limit_) {
      ++free_;  // the new thread counts as free until it takes a job
      threads_.emplace_back([this] { work(); });
    } else {
      ready_.notify_one();
    }
    publish();
  }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // Connections already accepted are still served (and closed) when stopping.
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      --free_;
      publish();
      lock.unlock();
      job();
      lock.lock();
      ++free_;
      publish();
    }
  }

  void publish() { waiting_.store(jobs_.size() > free_ ? jobs_.size() - free_ : 0); }

  const std::size_t limit_;
  std::atomic<std::size_t>& waiting_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t free_ = 0;
  bool stopping_ = false;
};

// A socket read against a deadline rather than per read, so bytes trickling in one at a time
// cannot stretch a request without end.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(socket_t fd, const std::atomic<socket_t>& listener, milliseconds writeTimeout)
      : fd_(fd), listener_(listener), writeTimeout_(writeTimeout) {}

  void setDeadline(Clock::time_point deadline) { deadline_ = deadline; }
  void refuseReading() { refused_ = true; }
  void startRequest() { refused_ = false; }
  bool hasBuffered() const { return begin_ < end_; }

  bool is_readable() const override { return hasBuffered() || (!refused_ && wait(POLLIN, deadline_)); }
  bool is_writable() const override { return wait(POLLOUT, Clock::now() + writeTimeout_); }

  ssize_t read(char* ptr, size_t size) override {
    if (refused_) return -1;
    if (!hasBuffered()) {
      if (!wait(POLLIN, deadline_)) return -1;
      ssize_t n;
      do {
        n = ::recv(fd_, buffer_, sizeof buffer_, 0);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) return -1;
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(size, end_ - begin_);
    std::copy(buffer_ + begin_, buffer_ + begin_ + n, ptr);
    begin_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(fd_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return fd_; }

  // Waits for `events` until `deadline`; false when it passes, the server stops or poll fails.
  bool wait(short events, Clock::time_point deadline) const {
    for (;;) {
      if (listener_ == INVALID_SOCKET) return false;
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, static_cast<int>(std::min(left, kSlice).count()));
      if (r > 0) return true;  // ready, or hung up: the read or write then tells which
      if (r < 0 && errno != EINTR) return false;
    }
  }

 private:
  using AddressOf = int (*)(int, sockaddr*, socklen_t*);
  void address(AddressOf of, std::string& ip, int& port) const {
    sockaddr_storage addr{};
    socklen_t length = sizeof addr;
    ip.clear();
    port = -1;
    if (of(fd_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(&addr);
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      port = ntohs(v4->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&addr);
      ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
      port = ntohs(v6->sin6_port);
    }
    ip = text;
  }

  socket_t fd_;
  const std::atomic<socket_t>& listener_;
  milliseconds writeTimeout_;
  Clock::time_point deadline_{};
  bool refused_ = false;
  char buffer_[4096];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// A declared body length the server can trust: one plain decimal number within the limit, and
// no chunked coding beside it (two lengths, or a length and chunks, are how one request is
// smuggled inside another).
bool declaredLengthAcceptable(const httplib::Request& req, std::size_t limit) {
  const std::size_t count = req.get_header_value_count("Content-Length");
  if (count == 0) return true;
  if (count > 1 || req.has_header("Transfer-Encoding")) return false;
  const std::string text = req.get_header_value("Content-Length");
  if (text.empty() || text.size() > 19) return false;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return std::stoull(text) <= limit;
}

// After a refusal the client may still be sending the body nobody reads. Closing at once would
// answer its bytes with a reset, which can destroy the refusal before the client reads it; so
// the sending side closes first and what still comes is read and dropped, for a short while.
void closeAfterRefusal(socket_t fd) {
  ::shutdown(fd, SHUT_WR);
  const auto until = Clock::now() + std::chrono::seconds(2);
  char sink[16384];
  std::size_t dropped = 0;
  while (dropped < 64u * 1024 * 1024) {
    const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
    if (n <= 0) break;
    dropped += static_cast<std::size_t>(n);
  }
}

}  // namespace

HttpServer::HttpServer(ConnectionLimits limits) : limits_(limits) {
  new_task_queue = [this] { return new ConnectionPool(limits_.maxConnections, waiting_); };
  set_keep_alive_max_count(limits_.maxRequestsPerConnection);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.idle).count());
  // The answer's headers are settled here, after every handler (the library's own refusals
  // included) has had its say.
  set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (currentConnection) {
      if (res.status >= 400) currentConnection->close = true;
      if (currentConnection->close) {
        res.headers.erase("Keep-Alive");
        res.headers.erase("Connection");
        res.set_header("Connection", "close");
      }
    }
    if (onAnswer_) onAnswer_(req, res);
  });
}

void HttpServer::closeAfterReply() {
  if (currentConnection) currentConnection->close = true;
}

bool HttpServer::process_and_close_socket(socket_t sock) {
  // Headers and body go out in separate writes; without this a kept-alive client waits for a
  // delayed acknowledgement on every answer.
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  ConnectionStream stream(sock, svr_sock_, limits_.writeTimeout);
  ConnectionState state;
  currentConnection = &state;
  bool refused = false;
  for (std::size_t served = 0; served < limits_.maxRequestsPerConnection && !stopping(); ++served) {
    // Between requests the connection only waits; it gives its thread up when another
    // connection needs one.
    const auto idleUntil = Clock::now() + limits_.idle;
    bool ready = stream.hasBuffered();
    while (!ready) {
      if (!stream.wait(POLLIN, std::min(idleUntil, Clock::now() + kSlice))) {
        if (Clock::now() >= idleUntil || waiting_.load() > 0 || stopping()) break;
        continue;
      }
      ready = true;
    }
    if (!ready) break;

    state = ConnectionState{};
    stream.startRequest();
    const auto start = Clock::now();
    stream.setDeadline(start + limits_.headerTime);
    bool clientClosed = false;
    const bool last = served + 1 == limits_.maxRequestsPerConnection;
    const bool ok = process_request(stream, last, clientClosed, [&](httplib::Request& req) {
      stream.setDeadline(start + limits_.bodyTime);
      if (!declaredLengthAcceptable(req, payload_max_length_)) {
        stream.refuseReading();
        state.close = true;
      }
    });
    if (!ok || state.close) refused = true;
    if (!ok || clientClosed || state.close) break;
  }
  currentConnection = nullptr;
  if (refused && !stopping()) closeAfterRefusal(sock);
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

}  // namespace fishmap::server
