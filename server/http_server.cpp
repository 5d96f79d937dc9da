#include "server/http_server.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/status.hpp>

#include <array>
#include <charconv>
#include <cstdio>
#include <deque>
#include <future>
#include <optional>
#include <thread>
#include <unordered_map>

#include "server/body_budget.h"
#include "server/worker_pool.h"

namespace fishmap::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using boost::system::error_code;

namespace {

// A request or answer above this leaves memory behind: its worker thread is replaced after it.
constexpr std::size_t kLargeBytes = 1024 * 1024;
// Reads and writes go in pieces of this size, each within the write timeout.
constexpr std::size_t kReadSize = 16 * 1024;
constexpr std::size_t kWriteSlice = 256 * 1024;
// What a streamed body's pieces are given room for (a piece is a few dozen records).
constexpr std::size_t kPieceRoom = 192 * 1024;
// After a refusal, what the client still sends is read and dropped for this long, at most.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 64u * 1024 * 1024;
// How long an idle connection keeps its place when a new one waits for it.
constexpr auto kYieldAfter = std::chrono::milliseconds(100);

std::string reasonPhrase(int status) {
  const auto reason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
  return reason.empty() ? std::string("Unknown") : std::string(reason);
}

// "bytes=first-last", "bytes=first-" or "bytes=-suffix" of a body of `size` bytes: the range
// served, nothing when it cannot be served. Several ranges are not served as such: the whole
// body answers them (as the standard allows).
struct ByteRange {
  std::size_t first = 0, last = 0;
};
enum class RangeAnswer { Whole, Part, Unservable };

RangeAnswer parseRange(std::string_view header, std::size_t size, ByteRange& range) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return RangeAnswer::Unservable;
  std::string_view spec = header.substr(kUnit.size());
  if (spec.find(',') != std::string_view::npos) return RangeAnswer::Whole;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return RangeAnswer::Unservable;
  auto number = [](std::string_view text, std::size_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  };
  const std::string_view from = spec.substr(0, dash), to = spec.substr(dash + 1);
  std::size_t a = 0, b = 0;
  if (from.empty()) {
    if (!number(to, b) || b == 0 || size == 0) return RangeAnswer::Unservable;
    range = {size - std::min(b, size), size - 1};
    return RangeAnswer::Part;
  }
  if (!number(from, a) || a >= size) return RangeAnswer::Unservable;
  if (to.empty()) {
    b = size - 1;
  } else if (!number(to, b) || b < a) {
    return RangeAnswer::Unservable;
  }
  range = {a, std::min(b, size - 1)};
  return RangeAnswer::Part;
}

}  // namespace

struct HttpServer::Impl {
  Impl(ConnectionLimits l, std::size_t maxBody, std::size_t workers, Routes r)
      : limits(l), maxBodyBytes(maxBody), routes(std::move(r)), pool(workers) {}

  void accept();
  void startConnection(tcp::socket socket);
  void closed(Connection* connection);
  void stopServing();
  void release(RequestGate* gate);
  // Gives a body's room back and lets in the waiting bodies that now fit.
  void giveBody(const std::string& peer, std::size_t bytes);
  // A new connection waits for a place: the connection that needs it least gives it up.
  void makeRoom();
  // Starts the connection held at the limit when there is a place for it.
  void placeFreed();
  std::size_t inUse() const { return open.size() - lingering; }

  struct GateState {
    std::size_t held = 0;
    std::deque<std::weak_ptr<Connection>> waiting;
  };

  asio::io_context io{1};
  // The loop runs while routes work on other threads, when it has nothing of its own to wait for.
  asio::executor_work_guard<asio::io_context::executor_type> busy{io.get_executor()};
  tcp::acceptor acceptor{io};
  asio::steady_timer acceptRetry{io};
  ConnectionLimits limits;
  std::size_t maxBodyBytes;
  Routes routes;
  WorkerPool pool;
  std::thread thread;
  bool stopping = false;
  // Only the connections' thread touches what follows.
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open;
  std::optional<tcp::socket> held;  // accepted at the limit, served when a connection ends
  std::unordered_map<RequestGate*, GateState> gates;
  BodyBudget budget{limits.bodyBudget};
  std::deque<std::weak_ptr<Connection>> waitingForRoom;  // bodies waiting for room in the budget
  // Refused connections reading what is still sent to them: a socket each, no buffer, for a
  // moment; they do not count against the limit.
  std::size_t lingering = 0;
};

class HttpServer::Connection : public std::enable_shared_from_this<HttpServer::Connection> {
 public:
  Connection(Impl& server, tcp::socket socket)
      : server_(server), socket_(std::move(socket)), timer_(server.io) {
    buffer_.max_size(RequestReader::kMaxHead + kReadSize);
    error_code ec;
    const auto remote = socket_.remote_endpoint(ec);
    if (!ec) peer_ = remote.address().to_string();
  }

  void start() { awaitRequest(); }
  bool idle() const { return phase_ == Phase::Idle; }
  // A connection waits for a place: this one gives its own up if it stays idle a moment longer
  // (not at once: its client may be about to send its next request).
  void yieldSoon() {
    if (phase_ == Phase::Idle) deadline(std::max(idleSince_ + kYieldAfter, Clock::now()), [this] { close(); });
  }
  Clock::time_point idleSince() const { return idleSince_; }

  void close() {
    if (phase_ == Phase::Closed) return;
    releaseGate();
    // A request being served still holds its body: the room goes back when it is done.
    if (phase_ != Phase::Working) giveBodyBack();
    if (phase_ == Phase::Lingering) --server_.lingering;
    phase_ = Phase::Closed;
    ++timerGeneration_;
    timer_.cancel();
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    server_.closed(this);
  }

  bool waitingOn(const RequestGate* gate) const { return phase_ == Phase::Waiting && gate_ == gate; }
  // Called by the gate when this connection's turn has come.
  void admittedByGate() { admitted(); }

  // Waiting for room in the body budget: how much, and taking it when it fits.
  bool waitingForRoom() const { return phase_ == Phase::AwaitingRoom; }
  bool takeWaitedRoom() {
    if (!server_.budget.take(peer_, bodyNeeds_)) return false;
    bodyHeld_ = bodyNeeds_;
    return true;
  }
  void roomGranted() {
    if (phase_ == Phase::AwaitingRoom) admitted();
  }

  // Whether the request waits for its turn (a gate or room), nothing of its body read.
  bool waitingForTurn() const { return phase_ == Phase::Waiting || phase_ == Phase::AwaitingRoom; }
  void refuseToMakeRoom() {
    if (phase_ == Phase::Waiting) gate_ = nullptr;  // the gate never took it
    refuse(503);
  }
  bool readingBody() const { return phase_ == Phase::Body; }
  // Compares how fast two bodies come, from the start of each (a moment at least, so that a
  // body just begun is not taken for the slowest).
  bool slowerThan(const Connection& other, Clock::time_point now) const {
    const auto mine = std::max<long long>(1000, std::chrono::duration_cast<std::chrono::milliseconds>(now - bodyStart_).count());
    const auto theirs =
        std::max<long long>(1000, std::chrono::duration_cast<std::chrono::milliseconds>(now - other.bodyStart_).count());
    return static_cast<long double>(bodyBytes_) * theirs < static_cast<long double>(other.bodyBytes_) * mine;
  }

  // Called once the request's handler is done with its body.
  void giveBodyBack() {
    if (!bodyHeld_) return;
    const std::size_t bytes = bodyHeld_;
    bodyHeld_ = 0;
    server_.giveBody(peer_, bytes);
  }

 private:
  enum class Phase { Idle, Head, Waiting, AwaitingRoom, Body, Working, Writing, Lingering, Closed };

  // A deadline for the current phase: when it passes first, `onExpiry` runs.
  void deadline(Clock::time_point when, std::function<void()> onExpiry) {
    const std::uint64_t generation = ++timerGeneration_;
    timer_.expires_at(when);
    timer_.async_wait([self = shared_from_this(), generation, onExpiry = std::move(onExpiry)](error_code ec) {
      if (ec || generation != self->timerGeneration_ || self->phase_ == Phase::Closed) return;
      onExpiry();
    });
  }
  void noDeadline() {
    ++timerGeneration_;
    timer_.cancel();
  }

  void awaitRequest() {
    phase_ = Phase::Idle;
    idleSince_ = Clock::now();
    reader_.reset();
    if (buffer_.size() > 0) {
      beginRequest();
      return;
    }
    buffer_.shrink_to_fit();
    deadline(idleSince_ + (server_.held ? kYieldAfter : server_.limits.idle), [this] { close(); });
    // Waiting for readability holds no buffer: an idle connection costs its socket alone.
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
      if (self->phase_ != Phase::Idle) return;
      if (ec) return self->close();
      self->beginRequest();
    });
  }

  void beginRequest() {
    phase_ = Phase::Head;
    requestStart_ = Clock::now();
    reader_ = std::make_unique<RequestReader>(server_.maxBodyBytes);
    gate_ = nullptr;
    closeAfter_ = false;
    unreadBody_ = false;
    asked_ = HttpRequest{};
    range_.clear();
    deadline(requestStart_ + server_.limits.headerTime, [this] { close(); });
    process();
  }

  void readMore() {
    const std::size_t room = buffer_.max_size() - buffer_.size();
    if (room == 0) return refuse(400);
    socket_.async_read_some(buffer_.prepare(std::min(room, kReadSize)),
                            [self = shared_from_this()](error_code ec, std::size_t n) {
                              if (self->phase_ != Phase::Head && self->phase_ != Phase::Body) return;
                              if (ec) return self->close();
                              if (self->phase_ == Phase::Body) self->bodyBytes_ += n;
                              self->buffer_.commit(n);
                              self->process();
                            });
  }

  void process() {
    const auto data = buffer_.data();
    const std::size_t taken =
        reader_->read(std::string_view(static_cast<const char*>(data.data()), data.size()));
    buffer_.consume(taken);
    switch (reader_->state()) {
      case RequestReader::State::Head:
      case RequestReader::State::Body:
        return readMore();
      case RequestReader::State::HeadDone:
        return headDone();
      case RequestReader::State::Done:
        return dispatch();
      case RequestReader::State::Refused:
        return refuse(reader_->refusal());
    }
  }

  void headDone() {
    Admission admission;
    try {
      admission = server_.routes.admit(reader_->request());
    } catch (...) {
      admission.refuse = 500;
    }
    if (admission.refuse) return refuse(admission.refuse);
    if (reader_->hasBody() && admission.maxBody == 0) return refuse(400);
    maxBody_ = admission.maxBody;
    heavy_ = admission.heavy;
    if (admission.gate) {
      auto& state = server_.gates[admission.gate];
      gate_ = admission.gate;
      if (state.held < admission.gate->capacity()) {
        ++state.held;
      } else {
        phase_ = Phase::Waiting;
        state.waiting.push_back(weak_from_this());
        deadline(Clock::now() + admission.gate->maxWait(), [this] {
          // Still waiting: the gate never took this connection, so there is nothing to release.
          gate_ = nullptr;
          refuse(503);
        });
        return;
      }
    }
    admitted();
  }

  void admitted() {
    const bool waited = phase_ == Phase::Waiting || phase_ == Phase::AwaitingRoom;
    if (!bodyHeld_ && !roomForBody()) return;
    reader_->readBody(maxBody_);
    if (reader_->state() == RequestReader::State::Refused) return refuse(reader_->refusal());
    if (reader_->state() == RequestReader::State::Done) return dispatch();
    phase_ = Phase::Body;
    // A request that waited for its turn has its whole body time from now.
    bodyStart_ = waited ? Clock::now() : requestStart_;
    bodyBytes_ = 0;
    watchBody();
    if (!reader_->expectsContinue()) return process();
    static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(socket_, asio::buffer(kContinue), [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->phase_ != Phase::Body) return;
      if (ec) return self->close();
      self->process();
    });
  }

  // Takes room in the body budget for what the body may hold, before any of it is read; true
  // when the body may be read now. Otherwise the request waits for room, or is refused.
  bool roomForBody() {
    bodyNeeds_ = 0;
    if (!reader_->hasBody()) return true;
    const std::size_t limit = std::min(maxBody_, server_.maxBodyBytes);
    const auto declared = reader_->declaredLength();
    // A length above the limit is refused unread; chunks may run up to the limit.
    if (declared && *declared > limit) return true;
    bodyNeeds_ = declared ? static_cast<std::size_t>(*declared) : limit;
    if (server_.budget.take(peer_, bodyNeeds_)) {
      bodyHeld_ = bodyNeeds_;
      return true;
    }
    if (!server_.budget.couldFit(bodyNeeds_)) {
      refuse(503);
      return false;
    }
    phase_ = Phase::AwaitingRoom;
    // What was read with the head waits in the buffer; the buffer itself need not stay large.
    buffer_.shrink_to_fit();
    server_.waitingForRoom.push_back(weak_from_this());
    deadline(Clock::now() + server_.limits.bodyWait, [this] { refuse(503); });
    return false;
  }

  // The body's deadline: its whole time, and after its first moments the pace it must keep.
  void watchBody() {
    const auto& limits = server_.limits;
    auto until = bodyStart_ + limits.bodyTime;
    if (limits.minBodyRate > 0) {
      const auto paced = bodyStart_ + limits.bodyGrace +
                         std::chrono::milliseconds(static_cast<long long>(bodyBytes_ * 1000 / limits.minBodyRate));
      until = std::min(until, paced);
    }
    if (Clock::now() >= until) return close();
    deadline(until, [this] { watchBody(); });
  }

  void dispatch() {
    phase_ = Phase::Working;
    noDeadline();
    keepAlive_ = reader_->keepAlive() && served_ + 1 < server_.limits.maxRequestsPerConnection;
    HttpRequest request = reader_->takeRequest();
    reader_.reset();
    asked_ = {request.method, {}, request.path, {}, request.version, {}, {}};
    range_ = request.header("Range");
    const auto lane = heavy_ ? WorkerPool::Lane::Heavy : WorkerPool::Lane::General;
    server_.pool.post([self = shared_from_this(), request = std::move(request)]() mutable {
      const std::size_t bodyBytes = request.body.size();
      HttpResponse response;
      try {
        response = self->server_.routes.handle(request);
      } catch (...) {
        response = self->server_.routes.refusal(500);
      }
      const bool large = bodyBytes > kLargeBytes || response.body.size() > kLargeBytes;
      request = HttpRequest{};
      asio::post(self->server_.io, [self, response = std::move(response)]() mutable {
        self->giveBodyBack();
        if (self->phase_ == Phase::Working) self->respond(std::move(response));
      });
      return large;
    }, lane);
  }

  void refuse(int status) {
    if (reader_) asked_ = reader_->request();
    asked_.body.clear();
    range_.clear();
    reader_.reset();
    giveBodyBack();
    unreadBody_ = true;
    noDeadline();
    respond(server_.routes.refusal(status));
  }

  void respond(HttpResponse response) {
    phase_ = Phase::Writing;
    response_ = std::move(response);
    const bool head = asked_.method == "HEAD";
    if ((asked_.method == "GET" || head) && !range_.empty() && response_.status == 200 && !response_.stream) {
      ByteRange range;
      switch (parseRange(range_, response_.body.size(), range)) {
        case RangeAnswer::Whole:
          break;
        case RangeAnswer::Part:
          response_.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                              std::to_string(range.last) + "/" +
                                                              std::to_string(response_.body.size()));
          response_.body = response_.body.substr(range.first, range.last - range.first + 1);
          response_.status = 206;
          break;
        case RangeAnswer::Unservable:
          response_ = server_.routes.refusal(416);
          break;
      }
    }
    if (response_.status >= 400 || !keepAlive_ || unreadBody_) closeAfter_ = true;
    // Without chunks (HTTP/1.0) a streamed body ends where the connection ends.
    const bool chunked = response_.stream && asked_.version == 11;
    if (response_.stream && !chunked) closeAfter_ = true;
    if (server_.routes.answered) server_.routes.answered(asked_, response_.status);

    std::string& out = head_;
    out = "HTTP/1.1 " + std::to_string(response_.status) + " " + reasonPhrase(response_.status) + "\r\n";
    if (!response_.contentType.empty()) out += "Content-Type: " + response_.contentType + "\r\n";
    if (chunked) {
      out += "Transfer-Encoding: chunked\r\n";
    } else if (!response_.stream) {
      out += "Content-Length: " + std::to_string(response_.body.size()) + "\r\n";
    }
    for (const auto& [name, value] : response_.headers) out += name + ": " + value + "\r\n";
    if (closeAfter_) {
      out += "Connection: close\r\n";
    } else if (asked_.version == 10) {
      out += "Connection: keep-alive\r\n";
    }
    out += "\r\n";
    if (head) {
      response_.body.clear();
      response_.stream = nullptr;
    }
    if (!response_.stream) {
      // Small answers go in one write with their head.
      if (response_.body.size() <= kWriteSlice) {
        out += response_.body;
        response_.body.clear();
      }
      written_ = 0;
      return write(asio::buffer(head_), [this] { writeBody(); });
    }
    streamed_ = 0;
    write(asio::buffer(head_), [this, chunked] { nextPiece(chunked); });
  }

  // Writes `buffers` (their bytes kept alive by the caller until `then` runs) within the write
  // timeout.
  template <class Buffers>
  void write(const Buffers& buffers, std::function<void()> then) {
    deadline(Clock::now() + server_.limits.writeTimeout, [this] { close(); });
    asio::async_write(socket_, buffers,
                      [self = shared_from_this(), then = std::move(then)](error_code ec, std::size_t) {
                        if (self->phase_ != Phase::Writing) return;
                        if (ec) return self->close();
                        then();
                      });
  }

  void writeBody() {
    if (written_ >= response_.body.size()) return finishResponse();
    const std::size_t n = std::min(kWriteSlice, response_.body.size() - written_);
    write(asio::buffer(response_.body.data() + written_, n), [this, n] {
      written_ += n;
      writeBody();
    });
  }

  void nextPiece(bool chunked) {
    noDeadline();
    server_.pool.post([self = shared_from_this(), chunked]() {
      std::string piece;
      // Room for a piece, so that it is not copied as it grows.
      piece.reserve(kPieceRoom);
      StreamStep step = StreamStep::Failed;
      try {
        step = self->response_.stream(piece);
      } catch (...) {
        step = StreamStep::Failed;
      }
      const bool large = step != StreamStep::More && self->streamed_ + piece.size() > kLargeBytes;
      asio::post(self->server_.io, [self, piece = std::move(piece), step, chunked]() mutable {
        if (self->phase_ != Phase::Writing) return;
        self->sendPiece(std::move(piece), step, chunked);
      });
      return large;
    });
  }

  void sendPiece(std::string piece, StreamStep step, bool chunked) {
    if (step == StreamStep::Failed) return close();
    streamed_ += piece.size();
    piece_ = std::move(piece);
    head_.clear();
    if (chunked && !piece_.empty()) {
      char size[24];
      std::snprintf(size, sizeof size, "%zx\r\n", piece_.size());
      head_ = size;
    }
    static const std::string kChunkEnd = "\r\n", kLastChunk = "0\r\n\r\n";
    const bool done = step == StreamStep::Done;
    // The piece goes out where it lies, between its chunk's size line and end.
    std::array<asio::const_buffer, 3> buffers = {
        asio::buffer(head_), asio::buffer(piece_),
        chunked && !piece_.empty() ? asio::buffer(kChunkEnd) : asio::const_buffer()};
    if (done && chunked) tail_ = (piece_.empty() ? "" : kChunkEnd) + kLastChunk;
    if (done && chunked) buffers[2] = asio::buffer(tail_);
    write(buffers, [this, done, chunked] {
      piece_ = std::string();
      if (done) {
        response_.stream = nullptr;
        return finishResponse();
      }
      nextPiece(chunked);
    });
  }

  void finishResponse() {
    response_ = HttpResponse{};
    head_ = std::string();
    releaseGate();
    ++served_;
    if (!closeAfter_) return awaitRequest();
    if (unreadBody_) return linger();
    close();
  }

  // The client may still be sending the body nobody reads. Closing at once would answer its
  // bytes with a reset, which can destroy the refusal before the client reads it; so the sending
  // side closes first and what still comes is read and dropped, for a short while.
  void linger() {
    phase_ = Phase::Lingering;
    ++server_.lingering;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    buffer_.clear();
    buffer_.shrink_to_fit();
    deadline(Clock::now() + kLingerTime, [this] { close(); });
    drain();
    server_.placeFreed();
  }

  void drain() {
    // What is dropped needs no buffer of its own: one serves every lingering connection.
    static char sink[16384];
    socket_.async_read_some(asio::buffer(sink), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (self->phase_ != Phase::Lingering) return;
      self->dropped_ += n;
      if (ec || self->dropped_ >= kLingerBytes) return self->close();
      self->drain();
    });
  }

  // Gives the gate's place back; a connection still waiting in its queue holds none.
  void releaseGate() {
    if (!gate_) return;
    RequestGate* gate = gate_;
    gate_ = nullptr;
    if (phase_ != Phase::Waiting) server_.release(gate);
  }

  Impl& server_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::uint64_t timerGeneration_ = 0;
  boost::beast::flat_buffer buffer_;
  std::unique_ptr<RequestReader> reader_;
  Phase phase_ = Phase::Idle;
  Clock::time_point idleSince_{}, requestStart_{};
  std::size_t maxBody_ = 0;
  std::string peer_;  // the client's address: its bodies share one part of the budget
  std::size_t bodyNeeds_ = 0, bodyHeld_ = 0;
  Clock::time_point bodyStart_{};
  std::size_t bodyBytes_ = 0;
  bool heavy_ = false;
  RequestGate* gate_ = nullptr;
  bool keepAlive_ = false;
  bool closeAfter_ = false;
  bool unreadBody_ = false;
  std::size_t served_ = 0;
  HttpRequest asked_;  // method, path and version of the request being answered
  std::string range_;
  HttpResponse response_;
  std::string head_;
  std::string piece_;
  std::string tail_;
  std::size_t written_ = 0;
  std::size_t streamed_ = 0;
  std::size_t dropped_ = 0;
};

void HttpServer::Impl::release(RequestGate* gate) {
  auto it = gates.find(gate);
  if (it == gates.end()) return;
  GateState& state = it->second;
  if (state.held > 0) --state.held;
  while (!state.waiting.empty() && state.held < gate->capacity()) {
    auto next = state.waiting.front().lock();
    state.waiting.pop_front();
    if (!next || !next->waitingOn(gate)) continue;
    ++state.held;
    next->admittedByGate();
  }
}

void HttpServer::Impl::giveBody(const std::string& peer, std::size_t bytes) {
  budget.give(peer, bytes);
  // In the order they came, every waiting body that now fits; a large one that does not fit
  // holds up none of the smaller ones behind it.
  std::vector<std::shared_ptr<Connection>> granted;
  for (auto it = waitingForRoom.begin(); it != waitingForRoom.end();) {
    auto c = it->lock();
    if (!c || !c->waitingForRoom()) {
      it = waitingForRoom.erase(it);
    } else if (c->takeWaitedRoom()) {
      granted.push_back(std::move(c));
      it = waitingForRoom.erase(it);
    } else {
      ++it;
    }
  }
  // Let in after the queue is settled: going on may end a connection, which comes back here.
  for (auto& c : granted) c->roomGranted();
}

void HttpServer::Impl::makeRoom() {
  std::shared_ptr<Connection> waiting, slowest;
  const auto now = Clock::now();
  for (const auto& [raw, weak] : open) {
    auto c = weak.lock();
    if (!c) continue;
    // An idle connection gives its place up in a moment (yieldSoon).
    if (c->idle()) return;
    if (!waiting && c->waitingForTurn()) waiting = c;
    if (c->readingBody() && (!slowest || c->slowerThan(*slowest, now))) slowest = c;
  }
  // A request that waits, nothing of it read, is told to come back; else the slowest body goes.
  if (waiting) return waiting->refuseToMakeRoom();
  if (slowest) slowest->close();
}

void HttpServer::Impl::placeFreed() {
  if (!held || stopping || inUse() >= limits.maxConnections) return;
  tcp::socket next = std::move(*held);
  held.reset();
  startConnection(std::move(next));
  accept();
}

void HttpServer::Impl::accept() {
  if (stopping) return;
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping || ec == asio::error::operation_aborted) return;
    if (ec) {
      // Out of file descriptors, for instance: try again shortly, the backlog keeps the others.
      acceptRetry.expires_after(std::chrono::milliseconds(100));
      acceptRetry.async_wait([this](error_code e) {
        if (!e) accept();
      });
      return;
    }
    if (inUse() >= limits.maxConnections) {
      held.emplace(std::move(socket));
      for (const auto& [raw, weak] : open)
        if (auto c = weak.lock()) c->yieldSoon();
      makeRoom();
      return;  // accepting resumes when a connection ends
    }
    startConnection(std::move(socket));
    accept();
  });
}

void HttpServer::Impl::startConnection(tcp::socket socket) {
  error_code ignored;
  // Heads and bodies go out in separate writes; without this a kept-alive client waits for a
  // delayed acknowledgement on every answer.
  socket.set_option(tcp::no_delay(true), ignored);
  auto connection = std::make_shared<Connection>(*this, std::move(socket));
  open.emplace(connection.get(), connection);
  connection->start();
}

void HttpServer::Impl::closed(Connection* connection) {
  open.erase(connection);
  placeFreed();
}

void HttpServer::Impl::stopServing() {
  stopping = true;
  error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  held.reset();
  std::vector<std::shared_ptr<Connection>> all;
  for (const auto& [raw, weak] : open)
    if (auto c = weak.lock()) all.push_back(c);
  for (auto& c : all) c->close();
  open.clear();
}

HttpServer::HttpServer(ConnectionLimits limits, std::size_t maxBodyBytes, std::size_t workers, Routes routes)
    : impl_(std::make_unique<Impl>(limits, maxBodyBytes, workers, std::move(routes))) {}

HttpServer::~HttpServer() { stop(); }

fm::Result<int> HttpServer::listen(const std::string& host, int port) {
  error_code ec;
  tcp::resolver resolver(impl_->io);
  const auto found = resolver.resolve(host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec || found.empty()) return fm::Error{"server", 4, "cannot resolve " + host};
  const tcp::endpoint endpoint = found.begin()->endpoint();
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  // Only SO_REUSEADDR: with SO_REUSEPORT a second server (a stale one from an earlier run)
  // could bind the same port and silently take half of the requests.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    error_code ignored;
    acceptor.close(ignored);
    return fm::Error{"server", 4, "cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message()};
  }
  return static_cast<int>(acceptor.local_endpoint().port());
}

void HttpServer::start() {
  impl_->accept();
  impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

void HttpServer::stop() {
  if (!impl_->thread.joinable()) return;
  std::promise<void> closed;
  asio::post(impl_->io, [impl = impl_.get(), &closed] {
    impl->stopServing();
    closed.set_value();
  });
  closed.get_future().wait();
  // Routes still running finish; their answers find their connections closed.
  impl_->pool.shutdown();
  impl_->io.stop();
  impl_->thread.join();
}

}  // namespace fishmap::server
