// What one client may take from the others: the memory of bodies being read (a budget, with a
// share per peer address), the places of connections (bodies that trickle in are cut off, the
// slowest gives way when places run out) and the workers (password hashing has a bounded share).

#include <poll.h>

#include <atomic>
#include <future>
#include <thread>

#include "server/body_budget.h"
#include "server/worker_pool.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using namespace std::chrono_literals;

TEST(BodyBudget, LargeBodiesShareWhatTheSmallOnesLeaveAndEachPeerHasAShare) {
  BodyBudget budget({.total = 100, .smallReserve = 20, .peerShare = 50, .smallBody = 5});
  struct Step {
    const char* peer;
    std::size_t bytes;
    bool give;  // gives back instead of taking
    bool taken;
    const char* why;
  };
  const Step steps[] = {
      {"a", 40, false, true, "a large body within its peer's share"},
      {"a", 20, false, false, "past its peer's share of 50"},
      {"b", 40, false, true, "another peer has a share of its own"},
      {"c", 10, false, false, "large bodies together stop short of the small ones' reserve (80)"},
      {"a", 5, false, true, "a small body of a peer at its share"},
      {"a", 5, false, true, "a second one, up to half the reserve"},
      {"a", 1, false, false, "a peer's small bodies hold at most half the reserve"},
      {"c", 5, false, true, "another peer's small body"},
      {"c", 5, false, true, "the whole budget is now held"},
      {"d", 1, false, false, "nothing passes the whole budget"},
      {"a", 40, true, true, "a large body given back"},
      {"c", 30, false, true, "its room serves another peer"},
      {"c", 20, false, false, "still within the share, but past the large bodies' room"},
      {"b", 5, true, true, "a small body never taken, given back, changes nothing"},
      {"d", 10, false, true, "small bodies fit in what is left"},
      {"d", 1, false, false, "and then nothing more"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    if (step.give) {
      budget.give(step.peer, step.bytes);
    } else {
      EXPECT_EQ(budget.take(step.peer, step.bytes), step.taken);
    }
  }
  EXPECT_EQ(budget.held(), 100u);
  EXPECT_FALSE(budget.couldFit(51)) << "above a peer's share";
  EXPECT_TRUE(budget.couldFit(50));
  EXPECT_FALSE(BodyBudget({.total = 100, .smallReserve = 20, .peerShare = 100, .smallBody = 5}).couldFit(81))
      << "above the large bodies' room";
}

TEST(WorkerPoolLanes, HeavyJobsTakeTheirShareOfThreadsAndNoMore) {
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> running{0}, most{0}, heavyDone{0};
  std::promise<void> generalRan;
  {
    WorkerPool pool(4, 2);
    constexpr int kHeavy = 8;
    for (int i = 0; i < kHeavy; ++i) {
      pool.post(
          [&] {
            const int now = ++running;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            released.wait();
            --running;
            ++heavyDone;
            return false;
          },
          WorkerPool::Lane::Heavy);
    }
    // Every heavy job waits for the release: only a thread outside their share can run this.
    pool.post([&] {
      generalRan.set_value();
      return false;
    });
    const bool ran = generalRan.get_future().wait_for(30s) == std::future_status::ready;
    EXPECT_TRUE(ran) << "a job waited behind jobs of the heavy lane";
    // The lane's two threads have taken their jobs (the general one ran only once they had).
    for (int i = 0; i < 3000 && running.load() < 2; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(running.load(), 2);
    release.set_value();
    for (int i = 0; i < 3000 && heavyDone.load() < kHeavy; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(heavyDone.load(), kHeavy) << "jobs beyond the share run when a thread of it is free";
    EXPECT_LE(most.load(), 2);
  }
}

using FairShareTest = ServerTest;

// Connections that each send a request's head and then its body a byte at a time, from a thread
// of their own, until stopped.
class Tricklers {
 public:
  Tricklers(int port, int count) {
    for (int i = 0; i < count; ++i) {
      auto c = std::make_unique<RawConnection>(port);
      if (!c->connected()) continue;
      c->send(
          "POST /mobileApi/comments/addComment HTTP/1.1\r\nHost: 127.0.0.1\r\n"
          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\na");
      connections_.push_back(std::move(c));
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        for (auto& c : connections_) {
          char byte = 'a';
          ::send(c->fd(), &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        for (int i = 0; i < 4 && !stop_; ++i) std::this_thread::sleep_for(50ms);
      }
    });
  }
  ~Tricklers() {
    stop_ = true;
    thread_.join();
  }
  std::size_t count() const { return connections_.size(); }
  // How many the server has closed (without waiting).
  std::size_t closed() const {
    std::size_t n = 0;
    for (auto& c : connections_) {
      char byte;
      const ssize_t got = ::recv(c->fd(), &byte, 1, MSG_DONTWAIT | MSG_PEEK);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++n;
    }
    return n;
  }

 private:
  std::vector<std::unique_ptr<RawConnection>> connections_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

HttpResult placesWithin(int port, int seconds) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(seconds, 0);
  client.set_read_timeout(seconds, 0);
  client.set_write_timeout(seconds, 0);
  return toResult(client.Post("/mobileApi/locations/getAllLocations", formEncode(withToken({{"date", "19700101"}})),
                              "application/x-www-form-urlencoded"));
}

TEST_F(FairShareTest, ABodyThatFallsBehindItsPaceIsCutOffLongBeforeItsTimeIsUp) {
  ConnectionLimits limits;
  limits.bodyGrace = 1s;
  startServer(1024 * 1024, limits);
  Tricklers tricklers(server_->port(), 32);
  ASSERT_EQ(tricklers.count(), 32u);
  // Four bytes a second are far below the pace a body must keep after its first second; the
  // body time (a minute) is far beyond this wait.
  const auto giveUp = Clock::now() + 20s;
  while (tricklers.closed() < tricklers.count() && Clock::now() < giveUp) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(tricklers.closed(), tricklers.count());
}

TEST_F(FairShareTest, WithEveryPlaceTakenByTricklingBodiesTheSlowestGivesWay) {
  ConnectionLimits limits;
  limits.maxConnections = 32;
  limits.bodyGrace = 60s;  // the pace never ends them here: only the lack of places does
  startServer(1024 * 1024, limits);
  Tricklers tricklers(server_->port(), 32);
  ASSERT_EQ(tricklers.count(), 32u);
  std::this_thread::sleep_for(300ms);
  // Before, the request waited for a body's minute to pass; a place is now made at once. The
  // bound leaves room for a busy machine and a sanitizer.
  const auto started = Clock::now();
  const HttpResult r = placesWithin(server_->port(), 20);
  const auto took = Clock::now() - started;
  EXPECT_EQ(r.status, 200);
  EXPECT_LT(took, 5s);
  EXPECT_GE(tricklers.closed(), 1u);
}

TEST_F(FairShareTest, SignInsQueuedByTheHundredLeaveTheOtherRequestsServed) {
  // Each sign-in hashes for a good part of a second here, so that the workers' queue of them
  // lasts many seconds; it is served in a lane of its own.
  passwordIterations_ = 300000;
  startServer();
  constexpr int kSignIns = 400;
  allowDescriptors(2 * kSignIns + 256);
  std::vector<std::unique_ptr<RawConnection>> signIns;
  std::vector<pollfd> waiting;
  const std::string request = formPost(
      "/mobileApi/users/userLogin",
      formEncode(withToken({{"email", "nimeni@example.com"}, {"password", "parola-gresita"}})));
  for (int i = 0; i < kSignIns; ++i) {
    signIns.push_back(std::make_unique<RawConnection>(server_->port()));
    ASSERT_TRUE(signIns.back()->connected());
    ASSERT_TRUE(signIns.back()->send(request));
    waiting.push_back({signIns.back()->fd(), POLLIN, 0});
  }
  // The first answer: the queue of hashing is built and being worked through.
  ASSERT_GT(::poll(waiting.data(), waiting.size(), 60'000), 0);
  const auto started = Clock::now();
  const HttpResult r = placesWithin(server_->port(), 30);
  const auto took = Clock::now() - started;
  EXPECT_EQ(r.status, 200);
  // Behind the whole queue it took several seconds.
  EXPECT_LT(took, 2500ms);
}

// Bodies of nearly the largest size, never finished, each on a connection of its own from one
// address: the server reads only as many as its budget takes, and the others wait unread.
TEST(ServerBodies, ManyLargeBodiesFromOneAddressHoldOnlyTheirShareAndOthersAreServed) {
  constexpr int kBodies = 64;
  constexpr std::size_t kLength = 8 * 1024 * 1024;
  allowDescriptors(kBodies + 256);
  ServerProcess server;
  ASSERT_GT(server.port(), 0);
  const double start = server.residentMiB();

  const std::string head = "POST /mobileApi/comments/addComment HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(kLength) + "\r\n\r\n";
  const std::string body = "comment=" + std::string(kLength - 1 - 8, 'a');
  std::vector<std::unique_ptr<RawConnection>> bodies;
  std::vector<std::size_t> sent(kBodies, 0);
  for (int i = 0; i < kBodies; ++i) {
    bodies.push_back(std::make_unique<RawConnection>(server.port()));
    ASSERT_TRUE(bodies.back()->connected());
    // A bounded send buffer: what waits unread stays small on both sides.
    const int bytes = 256 * 1024;
    ::setsockopt(bodies.back()->fd(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    ASSERT_TRUE(bodies.back()->send(head));
  }
  // Everything but the last byte, on every connection that takes it, until nothing more is
  // taken for a while once some have gone whole (or for twenty seconds at most).
  const auto until = Clock::now() + 20s;
  auto lastMoved = Clock::now();
  int finished = 0;
  while (finished < kBodies && Clock::now() < until && (finished == 0 || Clock::now() - lastMoved < 2s)) {
    bool moved = false;
    finished = 0;
    for (int i = 0; i < kBodies; ++i) {
      if (sent[i] == body.size()) {
        ++finished;
        continue;
      }
      const ssize_t n = ::send(bodies[i]->fd(), body.data() + sent[i], std::min<std::size_t>(body.size() - sent[i], 1 << 20),
                               MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent[i] += static_cast<std::size_t>(n);
        moved = true;
      }
    }
    if (moved) lastMoved = Clock::now();
    if (!moved) std::this_thread::sleep_for(20ms);
  }
  const double peak = server.peakMiB();

  // A member's comment meanwhile, from the same address and from another one.
  for (const char* from : {"127.0.0.1", "127.0.0.2"}) {
    SCOPED_TRACE(from);
    RawConnection member(server.port(), from);
    ASSERT_TRUE(member.connected());
    const auto started = Clock::now();
    ASSERT_TRUE(member.send(formPost(
        "/mobileApi/comments/addComment",
        formEncode(withToken({{"locationid", "1"}, {"userid", "1"}, {"comment", "Mușcă bine"}, {"source", "app"}})))));
    member.finishSending();
    const std::string answer = member.readUntilClosed(20s);
    const auto took = Clock::now() - started;
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 200);
    EXPECT_NE(answer.find("\"valid\":true"), std::string::npos) << answer.substr(0, 400);
    EXPECT_LT(took, 2s);
  }

  // A third of the bodies at most was taken whole; the others wait unread.
  EXPECT_GT(finished, 0);
  EXPECT_LE(finished, kBodies / 3);
  if (kMemoryIsOurs) {
    EXPECT_LT(peak, start + 250) << "MiB at the peak, from " << start << ", with " << finished << " bodies taken";
  }
}

}  // namespace
}  // namespace fishmap::server::testing
