#include "platform/dispatch/dispatch.h"

#include "platform/foundation/value.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace dispatch = fm::dispatch;
namespace runloop = fm::dispatch::runloop;

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
  }
};

TEST_F(Dispatch, SerialQueueKeepsOrder) {
  auto q = dispatch::serial("com.test.order");
  std::vector<int> seen;
  for (int i = 0; i < 200; ++i) q->async([&seen, i] { seen.push_back(i); });
  runloop::drain();
  ASSERT_EQ(seen.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(Dispatch, GlobalResultComesBackOnTheMainQueue) {
  std::thread::id mainId = std::this_thread::get_id();
  std::thread::id workerId, replyId;
  bool replied = false;
  dispatch::async(dispatch::global(dispatch::Priority::High), [&] {
    workerId = std::this_thread::get_id();
    dispatch::async(dispatch::main(), [&] {
      replyId = std::this_thread::get_id();
      replied = true;
    });
  });
  runloop::runUntilIdle();
  EXPECT_TRUE(replied);
  EXPECT_NE(workerId, mainId);
  EXPECT_EQ(replyId, mainId);
}

TEST_F(Dispatch, TimersFireAtTheirTimeOnTheManualClockAndInOrder) {
  std::vector<std::pair<int, double>> fired;
  dispatch::after(1.0, [&] { fired.emplace_back(1, runloop::now()); });
  dispatch::after(0.3, [&] { fired.emplace_back(0, runloop::now()); });
  dispatch::after(1.0, [&] { fired.emplace_back(2, runloop::now()); });
  runloop::advance(0.99);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_DOUBLE_EQ(fired[0].second, 0.3);
  runloop::advance(0.01);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[1].first, 1);
  EXPECT_EQ(fired[2].first, 2);
  EXPECT_DOUBLE_EQ(fired[2].second, 1.0);
}

TEST_F(Dispatch, TimersSetByTimersFireWithinOneAdvance) {
  int ticks = 0;
  std::function<void()> tick = [&] {
    if (++ticks < 5) dispatch::after(0.5, tick);
  };
  dispatch::after(0.5, tick);
  runloop::advance(2.4);
  EXPECT_EQ(ticks, 4);
  runloop::advance(0.1);
  EXPECT_EQ(ticks, 5);
}

TEST_F(Dispatch, AdvancingTheMainQueueAloneDoesNotWaitForHeldBackWork) {
  std::mutex gate;
  std::unique_lock hold(gate);  // the worker's task waits for this
  std::atomic<bool> workerDone{false};
  dispatch::async(dispatch::serial("com.test.held"), [&] {
    std::lock_guard wait(gate);
    workerDone = true;
  });
  std::vector<double> ticks;
  dispatch::after(0.5, [&] { ticks.push_back(runloop::now()); });
  dispatch::after(1.5, [&] { ticks.push_back(runloop::now()); });
  runloop::advanceMainQueue(1.0);  // would never return if it waited for the worker
  EXPECT_EQ(ticks, std::vector<double>{0.5});
  EXPECT_EQ(runloop::now(), 1.0);
  EXPECT_FALSE(workerDone);
  runloop::advanceMainQueue(1.0);
  EXPECT_EQ(ticks, (std::vector<double>{0.5, 1.5}));
  hold.unlock();
  runloop::runUntilIdle();
  EXPECT_TRUE(workerDone);
}

TEST_F(Dispatch, WorkForAnObjectThatWentAwayIsDropped) {
  struct Screen {
    int calls = 0;
  };
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> weak = screen;
  int ran = 0;
  dispatch::asyncFor<Screen>(dispatch::main(), weak, [&](Screen& s) { ++s.calls, ++ran; });
  dispatch::afterFor<Screen>(1, weak, [&](Screen&) { ++ran; });
  runloop::runUntilIdle();
  EXPECT_EQ(ran, 1);
  screen.reset();
  runloop::advance(2);
  EXPECT_EQ(ran, 1);
}

TEST_F(Dispatch, OnceRunsOnceAcrossThreads) {
  static dispatch::OnceToken token;
  std::atomic<int> made{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { dispatch::once(token, [&] { ++made; }); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(made.load(), 1);
}

TEST_F(Dispatch, AnExceptionInATaskDoesNotStopTheLoop) {
  bool after = false;
  dispatch::async(dispatch::main(), [] { throw std::runtime_error("boom"); });
  dispatch::async(dispatch::main(), [&] { after = true; });
  runloop::runUntilIdle();
  EXPECT_TRUE(after);
}

TEST_F(Dispatch, IdleWaitsForExternalWork) {
  std::atomic<bool> done{false};
  runloop::beginExternalWork();
  std::thread([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    dispatch::async(dispatch::main(), [&] { done = true; });
    runloop::endExternalWork();
  }).detach();
  runloop::runUntilIdle();
  EXPECT_TRUE(done.load());
}

// A rule of the kind the screens keep ("remind again once six hours have passed"), read on the
// phone's wall clock.
bool sixHoursSince(fm::Date start) { return fm::Date::now().seconds - start.seconds >= 6 * 3600; }

TEST_F(Dispatch, ThePhonesDatesFollowTheManualClock) {
  EXPECT_EQ(fm::Date::now().seconds, runloop::kDefaultPhoneTime);
  const fm::Date start = fm::Date::now();
  runloop::advance(6 * 3600 - 1);
  EXPECT_FALSE(sixHoursSince(start));
  runloop::advance(1);
  EXPECT_TRUE(sixHoursSince(start));
  EXPECT_EQ(fm::Date::now().seconds, runloop::kDefaultPhoneTime + 6 * 3600);
}

TEST_F(Dispatch, SettingThePhonesTimeMovesDatesButFiresNoTimer) {
  bool fired = false;
  dispatch::after(60, [&] { fired = true; });
  runloop::setPhoneTime(runloop::kDefaultPhoneTime + 86400);
  runloop::runUntilIdle();
  EXPECT_FALSE(fired);
  EXPECT_EQ(fm::Date::now().seconds, runloop::kDefaultPhoneTime + 86400);
  runloop::advance(60);
  EXPECT_TRUE(fired);
  EXPECT_EQ(fm::Date::now().seconds, runloop::kDefaultPhoneTime + 86460);
  // A reset (between tests) starts the phone's time again.
  runloop::reset();
  EXPECT_EQ(fm::Date::now().seconds, runloop::kDefaultPhoneTime);
}

TEST_F(Dispatch, OnTheRealClockThePhonesTimeIsTheSystems) {
  runloop::setClockMode(runloop::ClockMode::Real);
  EXPECT_NEAR(fm::Date::now().seconds, fm::Date::systemNow().seconds, 5);
  runloop::setClockMode(runloop::ClockMode::Manual);
}
