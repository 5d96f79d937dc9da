#pragma once

// A reference server started in process on a free loopback port, over a small seed written for
// each test, with a client that speaks the application's form bodies.

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "server/server.h"

namespace fishmap::server::testing {

constexpr const char* kToken = "test!Token123abcd";
constexpr const char* kSocialPassword = "qwertyui";
constexpr const char* kSeedPassword = "parola-veche";
constexpr int kSeedDay = 20140415;

using Fields = std::vector<std::pair<std::string, std::string>>;

struct HttpResult {
  int status = 0;  // 0 when no answer came
  std::string contentType;
  std::string body;
  fm::Value json;  // absent when the body is not JSON
};

// "application/x-www-form-urlencoded" as the application writes it.
std::string formEncode(const Fields& fields);
// Fields plus the right api token.
Fields withToken(Fields fields);

// Writes the small seed (three places, two members, notifications, districts, one type's
// fields) into `dir`. Its pictures are addressed as "/media/seed/...", after `origin` if given.
void writeSmallSeed(const std::string& dir, const std::string& origin = "");
// A fresh, empty folder under the test temporary folder.
std::string freshFolder(const std::string& name);

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts (or restarts) the server with these options adjusted.
  void startServer(std::size_t maxBodyBytes = 1024 * 1024, ConnectionLimits connections = {});

  HttpResult post(const std::string& path, const Fields& fieldsWithToken);
  HttpResult postRaw(const std::string& path, const std::string& body,
                     const std::string& contentType = "application/x-www-form-urlencoded");
  HttpResult get(const std::string& pathAndQuery);
  // The places reply for `date`, as id -> place.
  std::map<long long, fm::Value> placesSince(const std::string& date);
  // Signs up and confirms an e-mail account, returns its id.
  long long makeConfirmedAccount(const std::string& email, const std::string& password);

  std::string seedDir_;
  std::string dataDir_;
  int passwordIterations_ = 1000;  // what startServer() gives the server
  std::unique_ptr<Server> server_;
  std::vector<std::string> logLines_;
  std::mutex logMutex_;
};

HttpResult toResult(const httplib::Result& r);

using Clock = std::chrono::steady_clock;

// A raw loopback connection, closed when it goes.
class RawConnection {
 public:
  // `from`: the loopback address to connect from (127.0.0.1 when not given).
  explicit RawConnection(int port, const char* from = nullptr);
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  bool send(const std::string& bytes) const {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  void finishSending() const { ::shutdown(fd_, SHUT_WR); }
  // Everything the server sends until it closes, or until `limit` passes.
  std::string readUntilClosed(std::chrono::milliseconds limit) const {
    std::string out;
    const auto until = Clock::now() + limit;
    char buffer[16384];
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closedByServer_ = true;
        break;
      }
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  bool closedByServer() const { return closedByServer_; }

 private:
  int fd_;
  bool connected_ = false;
  mutable bool closedByServer_ = false;
};


// Raises the soft limit of open files to `wanted` (up to the hard limit); fails the test when
// the system allows fewer.
void allowDescriptors(rlim_t wanted);

// How many answers (status lines) the bytes hold.
std::size_t answersIn(const std::string& bytes);
// One chunk of a chunked body.
std::string chunk(const std::string& bytes);
// A whole form POST with its length.
std::string formPost(const std::string& path, const std::string& body);

// Under a sanitizer the server's resident size is mostly the sanitizer's own (shadow memory,
// red zones, freed blocks held back): the memory bounds hold for the server as it is built to
// run and are checked only there.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kMemoryIsOurs = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
inline constexpr bool kMemoryIsOurs = false;
#else
inline constexpr bool kMemoryIsOurs = true;
#endif
#else
inline constexpr bool kMemoryIsOurs = true;
#endif

// The fishmap-server executable over a small seed, in a process of its own: what it holds in
// memory is measured apart from the test's own.
class ServerProcess {
 public:
  ServerProcess();
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  int port() const { return port_; }
  // Resident size now and at its peak, in MiB.
  double residentMiB() const;
  double peakMiB() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace fishmap::server::testing
