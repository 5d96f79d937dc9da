#pragma once

// One request read from the bytes of a connection, strictly: the head first, checked before any
// of the body is taken, then the body within the limit the route allows. It knows nothing of
// sockets, so any byte stream can be tried on it alone (tests, fuzzing).
//
// What is refused, and with which status:
// - 400: a start line or field that is not HTTP/1.0 or HTTP/1.1 as written (bare line feeds,
//   folded lines, spaces before a colon...), a declared length that is not one plain decimal
//   number, two lengths, a length beside a transfer coding, a transfer coding other than
//   "chunked", chunk framing that is not exact (hexadecimal sizes without prefix, CRLF after
//   each chunk's data, a final "0" chunk).
// - 413: a declared length or a running chunked total above the limit, before the bytes past it
//   are taken.
// - 414: a target longer than kMaxTarget.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fishmap::server {

// A request as the routes see it.
struct HttpRequest {
  std::string method;
  std::string target;  // as sent: "/index.php?/mobileApi/locations/addLocation"
  std::string path;    // the target before "?", percent-escapes decoded
  std::string query;   // the target after "?", as sent
  int version = 11;    // 10 or 11
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first value of a header (names compare without case), or "".
  std::string header(std::string_view name) const;
  std::size_t headerCount(std::string_view name) const;
  // A query parameter, decoded ("+" is a space), or "".
  std::string param(std::string_view name) const;
};

class RequestReader {
 public:
  static constexpr std::size_t kMaxTarget = 8192;
  static constexpr std::size_t kMaxHead = 16 * 1024;

  enum class State {
    Head,      // the head is still coming
    HeadDone,  // the head is complete and checked: allow its body with readBody(), or refuse it
    Body,      // the body is coming
    Done,      // the request is complete; request() holds it
    Refused,   // refusal() says with which status
  };

  explicit RequestReader(std::size_t maxBodyBytes);
  ~RequestReader();
  RequestReader(const RequestReader&) = delete;
  RequestReader& operator=(const RequestReader&) = delete;

  // Takes what it can of `bytes` and answers how many bytes it took. Bytes after the end of this
  // request are never taken (they are the next request's).
  std::size_t read(std::string_view bytes);
  // The end of the stream: a request cut short is refused (400).
  void endOfStream();

  State state() const { return state_; }
  int refusal() const { return refusal_; }
  // Whether any byte of this request has been seen.
  bool started() const { return started_; }

  // After HeadDone: the head as far as it goes (no body yet).
  const HttpRequest& request() const { return request_; }
  HttpRequest takeRequest() { return std::move(request_); }
  // Whether the head announces a body (a length above zero, or chunks).
  bool hasBody() const;
  std::optional<std::uint64_t> declaredLength() const;
  bool expectsContinue() const;
  // Whether the connection may carry another request after this one.
  bool keepAlive() const;

  // After HeadDone: goes on with the body, refused (413) past `limit` bytes (at most the
  // reader's own limit).
  void readBody(std::size_t limit);

 private:
  void refuse(int status);
  void finishHead();
  void finishBody();

  struct Parser;
  std::unique_ptr<Parser> parser_;
  std::size_t maxBodyBytes_;
  State state_ = State::Head;
  int refusal_ = 0;
  bool started_ = false;
  HttpRequest request_;
};

// "%41" becomes "A"; an escape that is not two hexadecimal digits is kept as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace);

}  // namespace fishmap::server
