#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <optional>
#include <thread>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/net/transport_error.h"
#include "tests/net/loopback_server.h"
#include "tests/net/run_loop_wait.h"

namespace {

using fm::net::Client;
using fm::net::ErrorKind;
using fm::net::Response;
using fm::testing::LoopbackServer;
using fm::testing::runUntil;

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    fm::dispatch::runloop::reset();
  }
};

// Collects completions and where they ran.
struct Outcome {
  int calls = 0;
  std::optional<fm::Result<Response>> result;
  bool onCallingThread = false;
};

fm::net::Completion record(Outcome& out) {
  auto caller = std::this_thread::get_id();
  return [&out, caller](fm::Result<Response> r) {
    ++out.calls;
    out.onCallingThread = std::this_thread::get_id() == caller;
    out.result.emplace(std::move(r));
  };
}

TEST_F(HttpClientTest, PostSendsExactlyWhatItIsGivenAndHandsOnEveryStatus) {
  struct Case {
    int status;
    std::string replyBody;
    std::string body;
    std::string contentType = "application/x-www-form-urlencoded";
  };
  const std::string bytes("a=1&b=%2B+\x00\xff", 12);  // arbitrary bytes, a zero byte among them
  const std::string large(1536 * 1024, 'z');          // big enough for the library to want "Expect"
  const Case cases[] = {
      {200, R"({"valid":true})", bytes},
      {404, "not here", bytes},
      {500, "<html>boom</html>", bytes},
      {204, "", bytes},
      {200, "{}", large},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string& body = c.body;
    LoopbackServer server;
    server.setReply(c.status, c.replyBody);
    Client client(5);
    Outcome out;
    client.post(server.url("/mobileApi/users/userLogin"),
                {{"Content-Length", std::to_string(body.size())}, {"Content-Type", c.contentType}}, body,
                record(out));
    ASSERT_TRUE(runUntil([&] { return out.calls > 0; }));

    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.onCallingThread);
    ASSERT_TRUE(out.result->ok()) << out.result->error().description();
    EXPECT_EQ((*out.result)->status, c.status);
    EXPECT_EQ((*out.result)->body, c.replyBody);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/mobileApi/users/userLogin");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].headerCount("Content-Length"), 1u);
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(requests[0].header("Content-Type"), c.contentType);
    EXPECT_FALSE(requests[0].headers.count("Expect"));
  }
}

TEST_F(HttpClientTest, ARedirectedPostCarriesALengthOnlyWithItsBody) {
  struct Case {
    int redirect;
    std::string method;  // of the request that follows the redirect
    std::string body;    // it carries
  };
  const std::string body = "email=a%40b.ro&apitoken=x";
  const Case cases[] = {
      {302, "GET", ""},
      {303, "GET", ""},
      {307, "POST", body},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirect);
    LoopbackServer server;
    server.setHandler([&](const fm::testing::RecordedRequest& req, httplib::Response& res) {
      if (req.path == "/old") {
        res.status = c.redirect;
        res.set_header("Location", "/new");
        return;
      }
      res.set_content(R"({"valid":true})", "application/json");
    });
    Client client(5);
    Outcome out;
    client.post(server.url("/old"),
                {{"Content-Length", std::to_string(body.size())},
                 {"Content-Type", "application/x-www-form-urlencoded"}},
                body, record(out));
    ASSERT_TRUE(runUntil([&] { return out.calls > 0; }));
    ASSERT_TRUE(out.result->ok()) << out.result->error().description();
    EXPECT_EQ((*out.result)->body, R"({"valid":true})");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto& followed = requests[1];
    EXPECT_EQ(followed.path, "/new");
    EXPECT_EQ(followed.method, c.method);
    EXPECT_EQ(followed.body, c.body);
    EXPECT_EQ(followed.headerCount("Content-Length"), c.body.empty() ? 0u : 1u);
    if (!c.body.empty()) {
      EXPECT_EQ(followed.header("Content-Length"), std::to_string(c.body.size()));
    }
  }
}

TEST_F(HttpClientTest, GetDownloadsBinaryBodiesAndNeverAnswersFromACache) {
  LoopbackServer server;
  int served = 0;
  server.setHandler([&](const fm::testing::RecordedRequest&, httplib::Response& res) {
    std::string image(300000, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>((i * 7 + served) & 0xFF);
    ++served;
    res.set_content(image, "image/png");
  });
  Client client(5);
  Outcome first, second;
  client.get(server.url("/images/poza.png"), record(first));
  ASSERT_TRUE(runUntil([&] { return first.calls > 0; }));
  client.get(server.url("/images/poza.png"), record(second));
  ASSERT_TRUE(runUntil([&] { return second.calls > 0; }));

  ASSERT_TRUE(first.result->ok());
  ASSERT_TRUE(second.result->ok());
  EXPECT_EQ((*first.result)->body.size(), 300000u);
  EXPECT_EQ(static_cast<unsigned char>((*first.result)->body[1]), 7u);
  EXPECT_EQ(static_cast<unsigned char>((*second.result)->body[1]),
            8u);  // the second answer is the server's new one
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
}

TEST_F(HttpClientTest, ABlockingReadAnswersOnAWorkerQueueAndIsRefusedOnTheMainQueue) {
  LoopbackServer server;
  server.setHandler([&](const fm::testing::RecordedRequest&, httplib::Response& res) {
    res.set_content(std::string("\xff\xd8 still", 8), "image/jpeg");
  });
  Client client(5);
  // The test's thread runs the run loop: it is the main queue.
  fm::dispatch::runloop::runOnce();
  fm::log::clearCaptured();
  auto refused = client.getBlocking(server.url("/vi/x/1.jpg"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().domain, "queue");
  EXPECT_NE(refused.error().message.find("main queue"), std::string::npos);
  EXPECT_TRUE(server.requests().empty());
  ASSERT_EQ(fm::log::captured().size(), 1u);

  // On a worker queue it waits for the whole reply, and so does a transport failure.
  std::optional<fm::Result<Response>> read, failed;
  std::atomic<bool> done{false};
  fm::dispatch::async(fm::dispatch::global(), [&] {
    read.emplace(client.getBlocking(server.url("/vi/x/1.jpg")));
    failed.emplace(
        client.getBlocking("http://127.0.0.1:" + std::to_string(fm::testing::closedPort()) + "/x"));
    done = true;
  });
  ASSERT_TRUE(runUntil([&] { return done.load(); }));
  ASSERT_TRUE(read->ok()) << read->error().description();
  EXPECT_EQ((*read)->status, 200);
  EXPECT_EQ((*read)->body, std::string("\xff\xd8 still", 8));
  ASSERT_FALSE(failed->ok());
  EXPECT_EQ(fm::net::errorKind(failed->error()), ErrorKind::Refused);
}

TEST_F(HttpClientTest, TransportFailuresCarryTheirKind) {
  fm::testing::RawListener silent(fm::testing::RawListener::Mode::Silent);
  fm::testing::RawListener resetting(fm::testing::RawListener::Mode::Resetting);
  struct Case {
    const char* what;
    std::string url;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"nothing listens", "http://127.0.0.1:" + std::to_string(fm::testing::closedPort()) + "/x",
       ErrorKind::Refused},
      {"accepts and never answers", "http://" + silent.host() + "/x", ErrorKind::TimedOut},
      {"resets the connection", "http://" + resetting.host() + "/x", ErrorKind::Reset},
      {"not a usable URL", "ftp://127.0.0.1/x", ErrorKind::BadUrl},
  };
  Client client(0.3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome out;
    client.post(c.url, {}, "a=1", record(out));
    ASSERT_TRUE(runUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(out.calls, 1);
    ASSERT_FALSE(out.result->ok());
    const fm::Error& e = out.result->error();
    EXPECT_EQ(fm::net::errorKind(e), c.kind) << e.description();
    EXPECT_EQ(e.domain, "http");
    EXPECT_EQ(e.message.rfind(fm::net::errorKindText(c.kind), 0), 0u) << e.message;
  }
}

TEST_F(HttpClientTest, ATransferThatKeepsProgressingOutlivesTheIdleTimeout) {
  LoopbackServer server;
  server.setHandler([](const fm::testing::RecordedRequest&, httplib::Response& res) {
    // A type the stub does not compress, so each byte leaves as it is written.
    res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
      if (offset >= 30) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      sink.write("x", 1);
      return true;
    });
  });
  // The whole reply takes 3 s, half as long again as the idle timeout, while it never idles for
  // more than 0.1 s: the margin holds on a slow or loaded machine (a sanitizer build, say).
  Client client(2.0);
  Outcome out;
  client.get(server.url("/slow"), record(out));
  ASSERT_TRUE(runUntil([&] { return out.calls > 0; }));
  ASSERT_TRUE(out.result->ok()) << out.result->error().description();
  EXPECT_EQ((*out.result)->body, std::string(30, 'x'));
}

// A server that trickles its reply, a byte at a time with pauses well inside the idle timeout,
// never trips that timeout; the overall deadline ends the transfer instead, whatever its method.
TEST_F(HttpClientTest, ATransferThatNeverEndsFailsAtItsDeadline) {
  LoopbackServer server;
  server.setHandler([](const fm::testing::RecordedRequest&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
      // Ends only when the client has gone.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return sink.is_writable() && sink.write("x", 1);
    });
  });
  Client client(5.0, 0.5);
  EXPECT_EQ(client.deadlineSeconds(), 0.5);
  for (const char* method : {"POST", "GET"}) {
    SCOPED_TRACE(method);
    Outcome out;
    client.send(fm::net::Request{method, server.url("/trickle"), {}, "a=1"}, record(out));
    ASSERT_TRUE(runUntil([&] { return out.calls > 0; }));
    EXPECT_EQ(out.calls, 1);
    ASSERT_FALSE(out.result->ok());
    EXPECT_EQ(fm::net::errorKind(out.result->error()), ErrorKind::TimedOut) << out.result->error().description();
  }
  EXPECT_EQ(Client().deadlineSeconds(), Client::kDefaultDeadlineSeconds);
  EXPECT_GT(Client::kDefaultDeadlineSeconds, Client::kDefaultTimeoutSeconds);
}

TEST_F(HttpClientTest, ManyTransfersRunSideBySide) {
  LoopbackServer server(48);
  std::mutex gateMutex;
  std::condition_variable gateChanged;
  bool gateOpen = false;
  server.setHandler([&](const fm::testing::RecordedRequest& req, httplib::Response& res) {
    if (req.path == "/held") {
      std::unique_lock lock(gateMutex);
      gateChanged.wait(lock, [&] { return gateOpen; });
    }
    res.set_content(req.body, "text/plain");  // echo, so each reply is told apart
  });
  auto openGate = [&] {
    {
      std::lock_guard lock(gateMutex);
      gateOpen = true;
    }
    gateChanged.notify_all();
  };

  Client client(5);
  std::map<int, Outcome> held;
  for (int i = 0; i < 8; ++i)
    client.post(server.url("/held"), {}, "held " + std::to_string(i), record(held[i]));
  std::map<int, Outcome> quick;
  for (int i = 0; i < 32; ++i)
    client.post(server.url("/quick"), {}, "quick " + std::to_string(i), record(quick[i]));

  bool allQuick = runUntil([&] {
    for (auto& [i, o] : quick)
      if (o.calls == 0) return false;
    return true;
  });
  bool anyHeldDone = false;
  for (auto& [i, o] : held) anyHeldDone |= o.calls > 0;
  openGate();
  ASSERT_TRUE(allQuick) << "quick transfers waited behind held ones";
  EXPECT_FALSE(anyHeldDone);

  ASSERT_TRUE(runUntil([&] {
    for (auto& [i, o] : held)
      if (o.calls == 0) return false;
    return true;
  }));
  for (auto& [i, o] : quick) {
    ASSERT_TRUE(o.result->ok());
    EXPECT_EQ((*o.result)->body, "quick " + std::to_string(i));
    EXPECT_EQ(o.calls, 1);
  }
  for (auto& [i, o] : held) {
    ASSERT_TRUE(o.result->ok());
    EXPECT_EQ((*o.result)->body, "held " + std::to_string(i));
  }
}

TEST_F(HttpClientTest, AClientThatGoesAwayFailsItsTransfersOnceAsCancelled) {
  fm::testing::RawListener silent(fm::testing::RawListener::Mode::Silent);
  Outcome out;
  {
    Client client(30);
    client.post("http://" + silent.host() + "/x", {}, "a=1", record(out));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(runUntil([&] { return out.calls > 0; }, 2));
  fm::dispatch::runloop::runUntilIdle();
  EXPECT_EQ(out.calls, 1);
  ASSERT_FALSE(out.result->ok());
  EXPECT_EQ(fm::net::errorKind(out.result->error()), ErrorKind::Cancelled);
}

TEST_F(HttpClientTest, TheDefaultClientCanBeReplacedByTests) {
  auto original = fm::net::defaultClient();
  EXPECT_EQ(original, fm::net::defaultClient());
  EXPECT_DOUBLE_EQ(original->timeoutSeconds(), 30.0);
  auto mine = std::make_shared<Client>(1.5);
  fm::net::setDefaultClient(mine);
  EXPECT_EQ(fm::net::defaultClient(), mine);
  fm::net::setDefaultClient(nullptr);
  EXPECT_NE(fm::net::defaultClient(), mine);
  EXPECT_DOUBLE_EQ(fm::net::defaultClient()->timeoutSeconds(), 30.0);
}

TEST(DefaultClientDeathTest, WorkStillAskingForTheDefaultClientDoesNotOutliveItAtExit) {
  // Queue threads are never joined: one may ask for the default client while the process exits.
  // The sanitizers see a destroyed client slot used here (a race, or a use after free).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atomic<bool> asking{false};
        std::thread([&asking] {
          for (;;) {
            fm::net::defaultClient();
            asking = true;
          }
        }).detach();
        while (!asking) std::this_thread::yield();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
