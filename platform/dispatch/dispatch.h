#pragma once

// Queues: one main queue run by the run loop on the main thread, serial queues with labels and
// global queues by priority on worker threads. The run loop owns the clock: the host runs on
// real time, tests on a manual clock that moves only with advance(), so timed work (animations,
// transitions, delays) is deterministic and costs no real time.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace fm::dispatch {

using Task = std::function<void()>;

class Queue {
 public:
  virtual ~Queue() = default;
  virtual void async(Task task) = 0;
  virtual const std::string& label() const = 0;
};
using QueueRef = std::shared_ptr<Queue>;

enum class Priority { High, Default, Low, Background };

// The main queue (drained by the run loop on the thread that calls run/runUntilIdle/advance).
QueueRef main();
// A new serial queue: its tasks run one after another, in order, on a worker thread.
QueueRef serial(std::string label);
// The global queue of a priority: tasks run concurrently on a pool of worker threads.
QueueRef global(Priority priority = Priority::Default);

void async(const QueueRef& queue, Task task);
// Runs the task on the main queue after a delay measured on the run loop's clock.
void after(double seconds, Task task);
// Runs the task on `queue` only while `owner` is alive: work posted for an object that has
// gone away is dropped.
template <class T>
void asyncFor(const QueueRef& queue, const std::weak_ptr<T>& owner, std::function<void(T&)> task) {
  queue->async([owner, task = std::move(task)] {
    if (auto strong = owner.lock()) task(*strong);
  });
}
template <class T>
void afterFor(double seconds, const std::weak_ptr<T>& owner, std::function<void(T&)> task) {
  after(seconds, [owner, task = std::move(task)] {
    if (auto strong = owner.lock()) task(*strong);
  });
}

// Runs `task` once per token, at most once in the process, safe if two threads ask at once.
using OnceToken = std::once_flag;
template <class F>
void once(OnceToken& token, F&& f) {
  std::call_once(token, std::forward<F>(f));
}

// The run loop and its clock.
namespace runloop {

enum class ClockMode { Real, Manual };
// Chosen before anything is posted; tests use Manual, the host Real (or Manual for scripts).
void setClockMode(ClockMode mode);
ClockMode clockMode();
// Seconds on the run loop's clock (monotonic; starts at 0 for the manual clock).
double now();

// The phone's wall clock (what Date::now() answers once a clock mode is set). On the real clock
// it is the system clock; on the manual clock it starts at kDefaultPhoneTime whenever the clock
// is set or reset and moves only with advance(), so dates follow `wait` like everything else.
// 2014-06-01 10:00 in Europe/Bucharest.
constexpr double kDefaultPhoneTime = 1401606000;
double phoneTime();
// Puts the phone's wall clock at `secondsSince1970` from now on; timers are not touched (a
// changed wall clock fires nothing, as on the phone).
void setPhoneTime(double secondsSince1970);

// Runs main-queue tasks that are due, until none is left. Returns how many ran.
int runOnce();
// Runs the main queue until nothing is pending now: main-queue tasks, and work on other queues
// (whose results may come back to the main queue). Timers in the future are not fired.
void runUntilIdle();
// Manual clock: moves time forward by `seconds`, firing every timer that falls due on the way,
// in order, each at its own time, and running the main queue after each. Real clock: runs the
// loop for that long.
void advance(double seconds);
// Manual clock: moves time forward as advance() does, but runs only the main queue and the
// timers: work on other queues is not waited for, so a test can hold such work back and watch
// what the main queue does meanwhile. Real clock: advance().
void advanceMainQueue(double seconds);
// Waits until every queue is idle (no task queued or running anywhere) — for tests and `idle`.
void drain();
// Whether any timer is pending, and when the next one falls due.
bool hasPendingTimers();
double nextTimerDue();
// Drops all pending main-queue work and timers (between tests).
void reset();
// Runs the loop (real clock) until stop() is called from a task.
void run();
void stop();
// Whether the caller is the run loop's thread (the first thread that ran the loop or set the
// clock).
bool onMainThread();

// Work outside the queues that the loop should count as pending (a transfer in flight): idle
// waits (runUntilIdle, drain) wait for it to end. Each begin is paired with one end.
void beginExternalWork();
void endExternalWork();

}  // namespace runloop
}  // namespace fm::dispatch
