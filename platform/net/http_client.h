#pragma once

// Asynchronous HTTP over libcurl. One worker thread drives a single curl multi handle, so any
// number of transfers run side by side without waiting on each other; every completion is
// delivered on the main queue. Replies are never served from a local cache.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/result.h"

namespace fm::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The largest reply body a request accepts unless it says otherwise; a longer one fails instead
// of exhausting memory.
inline constexpr std::size_t kDefaultMaxReplyBytes = 256u * 1024u * 1024u;

struct Request {
  std::string method = "POST";  // "POST" or "GET"
  std::string url;
  // Sent as given, replacing the library's own of the same name; "Content-Length" is always
  // the length of the body actually sent (none for GET).
  Headers headers;
  std::string body;  // bytes; ignored for GET
  // The largest reply body taken; a longer one (announced or arriving) fails as TooLarge as soon
  // as it is known to be longer. A caller that reads its reply piece by piece may allow more.
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
};

// Every reply that arrives is handed on, whatever its status code.
struct Response {
  int status = 0;
  std::string body;  // bytes
};

using Completion = std::function<void(fm::Result<Response>)>;

class Client {
 public:
  // The time a transfer may stay without any progress (connecting, sending, waiting or
  // receiving) before it fails as timed out.
  static constexpr double kDefaultTimeoutSeconds = 30.0;
  // The time a transfer may take in all, however it progresses: a server that sends a byte now
  // and then never trips the timeout above, and would keep a screen waiting without end. The
  // largest reply, a places update of 100,000 places (about 105 MB), arrives whole from the
  // reference server on loopback in 3 to 5 s even on a loaded machine (bench/server's
  // server_scale_bench, whole_ms); a minute leaves it twelve times that.
  static constexpr double kDefaultDeadlineSeconds = 60.0;
  // The largest reply body a request accepts by default (Request::maxReplyBytes).
  static constexpr std::size_t kMaxReplyBytes = kDefaultMaxReplyBytes;

  explicit Client(double timeoutSeconds = kDefaultTimeoutSeconds, double deadlineSeconds = kDefaultDeadlineSeconds);
  // Transfers still running fail with ErrorKind::Cancelled (delivered on the main queue).
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts the transfer and returns at once. `done` runs exactly once, on the main queue, with
  // the reply or the transport error. Callable from any thread.
  void send(Request request, Completion done);
  void post(std::string url, Headers headers, std::string body, Completion done);
  void get(std::string url, Completion done);
  // Reads an address whole and waits for it, for work already off the main queue (a worker
  // queue fetching thumbnails). On the main queue it is refused at once with an error of the
  // domain "queue" (and a console line): waiting there would freeze the screens.
  fm::Result<Response> getBlocking(const std::string& url);

  double timeoutSeconds() const { return timeout_; }
  double deadlineSeconds() const { return deadline_; }

 private:
  struct Worker;
  double timeout_;
  double deadline_;
  std::unique_ptr<Worker> worker_;
};

// The client the application uses: made on first use with the default timeout.
std::shared_ptr<Client> defaultClient();
// getBlocking on the default client.
fm::Result<Response> getBlocking(const std::string& url);
// Tests put their own client in place (for instance one with a short timeout); an empty pointer
// brings back a fresh default client on next use. Transfers of a replaced client that is then
// destroyed fail as cancelled.
void setDefaultClient(std::shared_ptr<Client> client);

}  // namespace fm::net
