#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/net/transport_error.h"

namespace fm::net {

namespace {

using Clock = std::chrono::steady_clock;

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  Request request;
  Completion done;
  std::string reply;
  Clock::time_point lastActivity;
  Clock::time_point started;
  curl_off_t seenDown = 0;
  curl_off_t seenUp = 0;
  bool tooLarge = false;
  // A blocking read: the answer goes straight to the waiting thread, not to the main queue.
  bool direct = false;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }
};

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  const std::size_t limit = t->request.maxReplyBytes;
  // A body announced longer than the limit fails before any of it is kept.
  curl_off_t announced = -1;
  if (t->reply.empty() &&
      curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) != CURLE_OK)
    announced = -1;
  if (t->reply.size() + n > limit || (announced > 0 && static_cast<std::uint64_t>(announced) > limit)) {
    t->tooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  // Room kept after the body: a JSON reply is then parsed where it lies instead of copied.
  constexpr std::size_t kRoomAfter = 64;
  // A body of announced length is taken in one piece: grown step by step, a reply of megabytes
  // leaves the heap holding every smaller step freed on the way, reply after reply.
  if (announced > 0) t->reply.reserve(static_cast<std::size_t>(announced) + kRoomAfter);
  if (t->reply.capacity() < t->reply.size() + n + kRoomAfter) t->reply.reserve(t->reply.size() + n + kRoomAfter);
  t->reply.append(data, n);
  t->lastActivity = Clock::now();
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
  auto* t = static_cast<Transfer*>(user);
  if (downNow != t->seenDown || upNow != t->seenUp) {
    t->seenDown = downNow;
    t->seenUp = upNow;
    t->lastActivity = Clock::now();
  }
  return 0;
}

bool sameHeaderName(const std::string& a, const char* b) {
  std::string_view bv(b);
  return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

ErrorKind kindOf(CURLcode code, bool tooLarge) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return ErrorKind::Refused;
    case CURLE_OPERATION_TIMEDOUT:
      return ErrorKind::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ErrorKind::NameNotResolved;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return ErrorKind::Reset;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return ErrorKind::BadUrl;
    case CURLE_WRITE_ERROR:
      return tooLarge ? ErrorKind::TooLarge : ErrorKind::Other;
    default:
      return ErrorKind::Other;
  }
}

// Every transfer counts as work in flight for the run loop from submit() until its completion
// is on the main queue, so idle waits (tests, scripted runs) include it. A blocking read's
// waiting thread is counted already (it is a queue's task) and hears the answer directly.
void deliver(Transfer& t, fm::Result<Response> result) {
  Completion done = std::move(t.done);
  if (t.direct) {
    if (done) done(std::move(result));
    return;
  }
  if (done) {
    fm::dispatch::async(fm::dispatch::main(), [done = std::move(done), result = std::move(result)]() mutable {
      done(std::move(result));
    });
  }
  fm::dispatch::runloop::endExternalWork();
}

}  // namespace

struct Client::Worker {
  Worker(double timeoutSeconds, double deadlineSeconds)
      : timeout(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds))),
        deadline(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(deadlineSeconds))) {
    initCurlOnce();
    multi = curl_multi_init();
    // Plain HTTP/1.1: a new transfer to a busy host opens its own connection at once instead of
    // waiting to learn whether the first connection could be shared.
    if (multi) {
      curl_multi_setopt(multi, CURLMOPT_PIPELINING, CURLPIPE_NOTHING);
      thread = std::thread([this] { run(); });
    }
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    if (multi) curl_multi_wakeup(multi);
    if (thread.joinable()) thread.join();
    for (auto& [easy, t] : active) {
      curl_multi_remove_handle(multi, easy);
      deliver(*t, makeError(ErrorKind::Cancelled));
    }
    active.clear();
    for (auto& t : incoming) deliver(*t, makeError(ErrorKind::Cancelled));
    incoming.clear();
    if (multi) curl_multi_cleanup(multi);
  }

  void submit(std::unique_ptr<Transfer> t) {
    if (!t->direct) fm::dispatch::runloop::beginExternalWork();
    if (!multi) {
      deliver(*t, makeError(ErrorKind::Other, "the HTTP library could not start"));
      return;
    }
    {
      std::lock_guard lock(mutex);
      incoming.push_back(std::move(t));
    }
    curl_multi_wakeup(multi);
  }

  void run() {
    for (;;) {
      std::vector<std::unique_ptr<Transfer>> fresh;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        fresh.swap(incoming);
      }
      for (auto& t : fresh) start(std::move(t));

      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        CURLcode code = msg->data.result;
        finish(easy, code);
      }
      expireIdle();
      curl_multi_poll(multi, nullptr, 0, nextWakeMs(), nullptr);
    }
  }

  void start(std::unique_ptr<Transfer> t) {
    t->easy = curl_easy_init();
    if (!t->easy) {
      deliver(*t, makeError(ErrorKind::Other, "could not start the transfer"));
      return;
    }
    CURL* e = t->easy;
    const Request& r = t->request;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // The phone talks to loopback servers directly, whatever proxy the environment names.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(
                         1, std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count())));

    bool hasExpect = false;
    for (const auto& [name, value] : r.headers) {
      if (sameHeaderName(name, "Expect")) hasExpect = true;
      // The library writes the length of the body it sends itself. A given one would also be
      // sent with the bodiless GET that a redirected POST becomes, and the server would then
      // wait for bytes that never come.
      if (sameHeaderName(name, "Content-Length")) continue;
      // "Name;" is libcurl's way of sending a header with an empty value.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // Without this libcurl waits for a "100 Continue" before sending bodies over 1 kB.
    if (!hasExpect) t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    if (r.method == "GET") {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else {
      if (r.method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    }

    t->lastActivity = Clock::now();
    t->started = t->lastActivity;
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
      deliver(*t, makeError(ErrorKind::Other, "could not start the transfer"));
      return;
    }
    active.emplace(e, std::move(t));
  }

  void finish(CURL* easy, CURLcode code) {
    auto it = active.find(easy);
    if (it == active.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, easy);
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      deliver(*t, Response{static_cast<int>(status), std::move(t->reply)});
      return;
    }
    std::string detail = t->errorText[0] ? std::string(t->errorText) : std::string(curl_easy_strerror(code));
    deliver(*t, makeError(kindOf(code, t->tooLarge), detail));
  }

  // When a transfer fails as timed out: after `timeout` without progress, or at its overall
  // deadline however it progresses (a server that trickles a byte now and then).
  Clock::time_point expiry(const Transfer& t) const {
    return std::min(t.lastActivity + timeout, t.started + deadline);
  }

  void expireIdle() {
    auto now = Clock::now();
    std::vector<CURL*> expired;
    for (const auto& [easy, t] : active)
      if (now >= expiry(*t)) expired.push_back(easy);
    for (CURL* easy : expired) {
      auto it = active.find(easy);
      std::unique_ptr<Transfer> t = std::move(it->second);
      active.erase(it);
      curl_multi_remove_handle(multi, easy);
      const bool idle = now - t->lastActivity >= timeout;
      deliver(*t, makeError(ErrorKind::TimedOut, idle ? std::string() : "the reply did not arrive whole in time"));
    }
  }

  int nextWakeMs() const {
    auto wait = std::chrono::milliseconds(1000);
    auto now = Clock::now();
    for (const auto& [easy, t] : active) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(expiry(*t) - now);
      wait = std::min(wait, std::max(left, std::chrono::milliseconds(0)));
    }
    return static_cast<int>(wait.count());
  }

  Clock::duration timeout;
  Clock::duration deadline;
  CURLM* multi = nullptr;
  std::mutex mutex;
  bool stopping = false;
  std::vector<std::unique_ptr<Transfer>> incoming;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only
  std::thread thread;
};

Client::Client(double timeoutSeconds, double deadlineSeconds)
    : timeout_(timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds),
      deadline_(deadlineSeconds > 0 ? deadlineSeconds : kDefaultDeadlineSeconds),
      worker_(std::make_unique<Worker>(timeout_, deadline_)) {}

Client::~Client() = default;

void Client::send(Request request, Completion done) {
  auto t = std::make_unique<Transfer>();
  t->request = std::move(request);
  t->done = std::move(done);
  worker_->submit(std::move(t));
}

fm::Result<Response> Client::getBlocking(const std::string& url) {
  // The main queue runs the screens: waiting there for the network would freeze them.
  if (fm::dispatch::runloop::onMainThread()) {
    fm::log::line("A blocking read of " + url + " was refused on the main queue");
    return fm::Error{"queue", 1, "a blocking read cannot run on the main queue (" + url + ")"};
  }
  // Shared with the completion, so the promise outlives the worker's last touch of it.
  auto answer = std::make_shared<std::promise<fm::Result<Response>>>();
  auto arrived = answer->get_future();
  auto t = std::make_unique<Transfer>();
  t->request = Request{"GET", url, {}, {}};
  t->direct = true;
  t->done = [answer](fm::Result<Response> r) { answer->set_value(std::move(r)); };
  worker_->submit(std::move(t));
  return arrived.get();
}

void Client::post(std::string url, Headers headers, std::string body, Completion done) {
  send(Request{"POST", std::move(url), std::move(headers), std::move(body)}, std::move(done));
}

void Client::get(std::string url, Completion done) {
  send(Request{"GET", std::move(url), {}, {}}, std::move(done));
}

namespace {
// Never destroyed: work on queue threads that are never joined (image loads, say) may still ask
// for the default client while the process exits, after static objects have gone.
std::mutex& defaultMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::shared_ptr<Client>& defaultSlot() {
  static auto* slot = new std::shared_ptr<Client>;
  return *slot;
}
}  // namespace

std::shared_ptr<Client> defaultClient() {
  std::lock_guard lock(defaultMutex());
  if (!defaultSlot()) defaultSlot() = std::make_shared<Client>();
  return defaultSlot();
}

void setDefaultClient(std::shared_ptr<Client> client) {
  std::shared_ptr<Client> previous;
  {
    std::lock_guard lock(defaultMutex());
    previous = std::exchange(defaultSlot(), std::move(client));
  }
  // `previous` goes here, outside the lock: destroying it stops its worker.
}

fm::Result<Response> getBlocking(const std::string& url) { return defaultClient()->getBlocking(url); }

}  // namespace fm::net
