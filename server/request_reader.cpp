#include "server/request_reader.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <algorithm>

namespace fishmap::server {

namespace http = boost::beast::http;

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool plainDecimal(std::string_view text) {
  return !text.empty() && text.size() <= 19 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equalsNoCase(key, name)) return value;
  return {};
}

std::size_t HttpRequest::headerCount(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(headers.begin(), headers.end(), [name](const auto& h) { return equalsNoCase(h.first, name); }));
}

std::string HttpRequest::param(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    if (percentDecode(pair.substr(0, eq), true) != name) continue;
    return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
  }
  return {};
}

struct RequestReader::Parser {
  http::request_parser<http::string_body> p;
};

RequestReader::RequestReader(std::size_t maxBodyBytes)
    : parser_(std::make_unique<Parser>()), maxBodyBytes_(maxBodyBytes) {
  parser_->p.header_limit(static_cast<std::uint32_t>(kMaxHead));
  parser_->p.body_limit(maxBodyBytes);
  parser_->p.eager(false);
}

RequestReader::~RequestReader() = default;

void RequestReader::refuse(int status) {
  state_ = State::Refused;
  refusal_ = status;
  // The log names what was asked, when the start line was read.
  const auto& message = parser_->p.get();
  if (request_.method.empty() && !message.method_string().empty()) {
    request_.method = std::string(message.method_string());
    request_.target = std::string(message.target());
    const auto question = request_.target.find('?');
    request_.path = percentDecode(std::string_view(request_.target).substr(0, question), false);
  }
}

std::size_t RequestReader::read(std::string_view bytes) {
  if (state_ != State::Head && state_ != State::Body) return 0;
  if (!bytes.empty()) started_ = true;
  std::size_t taken = 0;
  while (taken < bytes.size() && (state_ == State::Head || state_ == State::Body)) {
    boost::beast::error_code ec;
    const std::size_t n =
        parser_->p.put(boost::asio::buffer(bytes.data() + taken, bytes.size() - taken), ec);
    taken += n;
    if (ec == http::error::need_more) break;
    if (ec == http::error::body_limit) {
      refuse(413);
      break;
    }
    if (ec == http::error::header_limit) {
      // Still within the start line: the target is what is too long.
      refuse(bytes.find("\r\n") == std::string_view::npos ? 414 : 400);
      break;
    }
    if (ec) {
      refuse(400);
      break;
    }
    if (state_ == State::Head && parser_->p.is_header_done()) {
      // A field folded over two lines is refused rather than joined: readers that join it
      // differently would see different requests.
      const std::string_view head = bytes.substr(taken - n, n);
      if (head.find("\r\n ") != std::string_view::npos || head.find("\r\n\t") != std::string_view::npos) {
        refuse(400);
        break;
      }
      finishHead();
    } else if (state_ == State::Body && parser_->p.is_done()) {
      finishBody();
    }
    if (n == 0) break;
  }
  return taken;
}

void RequestReader::endOfStream() {
  if (state_ == State::Body || (state_ == State::Head && started_)) refuse(400);
}

void RequestReader::finishHead() {
  const auto& message = parser_->p.get();
  request_.method = std::string(message.method_string());
  request_.target = std::string(message.target());
  request_.version = static_cast<int>(message.version());
  const auto question = request_.target.find('?');
  request_.path = percentDecode(std::string_view(request_.target).substr(0, question), false);
  request_.query = question == std::string::npos ? std::string() : request_.target.substr(question + 1);
  request_.headers.clear();
  for (const auto& field : message) request_.headers.emplace_back(field.name_string(), field.value());

  if (request_.version != 10 && request_.version != 11) return refuse(400);
  if (request_.target.size() > kMaxTarget) return refuse(414);
  if (request_.target.empty() || request_.target.front() != '/') return refuse(400);
  // One plain length, or chunks alone: two framings of one body are how a second request is
  // hidden inside the first.
  const std::size_t lengths = request_.headerCount("Content-Length");
  const std::size_t codings = request_.headerCount("Transfer-Encoding");
  if (lengths > 1 || codings > 1 || (lengths && codings)) return refuse(400);
  if (lengths && !plainDecimal(request_.header("Content-Length"))) return refuse(400);
  if (codings && !equalsNoCase(request_.header("Transfer-Encoding"), "chunked")) return refuse(400);
  state_ = State::HeadDone;
}

bool RequestReader::hasBody() const {
  if (parser_->p.chunked()) return true;
  const auto length = parser_->p.content_length();
  return length && *length > 0;
}

std::optional<std::uint64_t> RequestReader::declaredLength() const {
  const auto length = parser_->p.content_length();
  if (!length) return std::nullopt;
  return static_cast<std::uint64_t>(*length);
}

bool RequestReader::expectsContinue() const {
  return request_.version == 11 && equalsNoCase(request_.header("Expect"), "100-continue");
}

bool RequestReader::keepAlive() const { return parser_->p.keep_alive(); }

void RequestReader::readBody(std::size_t limit) {
  if (state_ != State::HeadDone) return;
  limit = std::min(limit, maxBodyBytes_);
  if (const auto length = declaredLength(); length && *length > limit) return refuse(413);
  if (!hasBody() || parser_->p.is_done()) {
    finishBody();
    return;
  }
  parser_->p.body_limit(limit);
  parser_->p.eager(true);
  state_ = State::Body;
}

void RequestReader::finishBody() {
  request_.body = std::move(parser_->p.get().body());
  state_ = State::Done;
}

}  // namespace fishmap::server
