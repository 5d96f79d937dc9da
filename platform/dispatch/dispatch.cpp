#include "platform/dispatch/dispatch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/log.h"
#include "platform/foundation/value.h"

namespace fm::dispatch {

namespace {

// Runs a task and keeps any exception from escaping onto a queue's thread or the run loop.
void runGuarded(const Task& task, const std::string& where) {
  try {
    task();
  } catch (const std::exception& e) {
    fm::log::line("uncaught exception on " + where + ": " + e.what());
  } catch (...) {
    fm::log::line("uncaught exception on " + where);
  }
}

// ---- the run loop's state -------------------------------------------------------------------

struct Loop {
  std::mutex mutex;
  std::condition_variable changed;  // a main task was posted, or background work finished
  std::deque<Task> tasks;
  std::multimap<std::pair<double, std::uint64_t>, Task> timers;  // (due, order) -> task
  std::uint64_t timerOrder = 0;
  runloop::ClockMode mode = runloop::ClockMode::Real;
  double manualNow = 0;
  // The phone's wall clock: the manual clock plus this, or the system clock plus this.
  double phoneOffset = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::thread::id mainThread;
  bool mainThreadKnown = false;
  int background = 0;  // tasks queued or running off the main queue, and external work
  bool stopping = false;

  double nowLocked() const {
    if (mode == runloop::ClockMode::Manual) return manualNow;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double phoneTimeLocked() const {
    if (mode == runloop::ClockMode::Manual) return phoneOffset + manualNow;
    return Date::systemNow().seconds + phoneOffset;
  }
  void resetPhoneTimeLocked() {
    phoneOffset = mode == runloop::ClockMode::Manual ? runloop::kDefaultPhoneTime : 0;
  }
  void claimMainThread() {
    if (!mainThreadKnown) {
      mainThread = std::this_thread::get_id();
      mainThreadKnown = true;
    }
  }
};

Loop& loop() {
  static Loop* l = new Loop;  // lives for the whole process; worker threads may still post at exit
  return *l;
}

void backgroundStarted() {
  std::lock_guard lock(loop().mutex);
  ++loop().background;
}

void backgroundFinished() {
  {
    std::lock_guard lock(loop().mutex);
    --loop().background;
  }
  loop().changed.notify_all();
}

// ---- worker pool shared by the global and serial queues -------------------------------------

class Pool {
 public:
  Pool() {
    unsigned n = std::max(4u, std::min(16u, std::thread::hardware_concurrency() * 2));
    for (unsigned i = 0; i < n; ++i) std::thread([this] { work(); }).detach();
  }
  void post(Priority priority, Task task) {
    {
      std::lock_guard lock(mutex_);
      queues_[static_cast<int>(priority)].push_back(std::move(task));
    }
    ready_.notify_one();
  }

 private:
  void work() {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] {
          return std::any_of(std::begin(queues_), std::end(queues_), [](auto& q) { return !q.empty(); });
        });
        for (auto& q : queues_) {
          if (!q.empty()) {
            task = std::move(q.front());
            q.pop_front();
            break;
          }
        }
      }
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> queues_[4];
};

Pool& pool() {
  static Pool* p = new Pool;  // never destroyed: its threads run until the process ends
  return *p;
}

class MainQueue final : public Queue {
 public:
  void async(Task task) override {
    {
      std::lock_guard lock(loop().mutex);
      loop().tasks.push_back(std::move(task));
    }
    loop().changed.notify_all();
  }
  const std::string& label() const override { return label_; }

 private:
  std::string label_ = "com.apple.main-thread";
};

class GlobalQueue final : public Queue {
 public:
  GlobalQueue(Priority p, std::string label) : priority_(p), label_(std::move(label)) {}
  void async(Task task) override {
    backgroundStarted();
    pool().post(priority_, [task = std::move(task), this] {
      runGuarded(task, label_);
      backgroundFinished();
    });
  }
  const std::string& label() const override { return label_; }

 private:
  Priority priority_;
  std::string label_;
};

// Tasks run one after another in order; the queue occupies at most one pool thread at a time.
class SerialQueue final : public Queue, public std::enable_shared_from_this<SerialQueue> {
 public:
  explicit SerialQueue(std::string label) : label_(std::move(label)) {}
  void async(Task task) override {
    backgroundStarted();
    bool start = false;
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      if (!running_) {
        running_ = true;
        start = true;
      }
    }
    if (start) pool().post(Priority::Default, [self = shared_from_this()] { self->drainTasks(); });
  }
  const std::string& label() const override { return label_; }

 private:
  void drainTasks() {
    for (;;) {
      Task task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) {
          running_ = false;
          return;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      runGuarded(task, label_);
      backgroundFinished();
    }
  }
  std::string label_;
  std::mutex mutex_;
  std::deque<Task> tasks_;
  bool running_ = false;
};

// Moves every timer due by `now` to the main queue, in due order.
void fireDueTimersLocked(Loop& l, double now) {
  while (!l.timers.empty() && l.timers.begin()->first.first <= now) {
    l.tasks.push_back(std::move(l.timers.begin()->second));
    l.timers.erase(l.timers.begin());
  }
}

}  // namespace

// The process-wide queues are never destroyed: worker threads may still post to them while the
// process exits.
QueueRef main() {
  static auto* q = new QueueRef(std::make_shared<MainQueue>());
  return *q;
}

QueueRef serial(std::string label) { return std::make_shared<SerialQueue>(std::move(label)); }

QueueRef global(Priority priority) {
  static auto* queues = new QueueRef[4]{
      std::make_shared<GlobalQueue>(Priority::High, "com.apple.root.high-priority"),
      std::make_shared<GlobalQueue>(Priority::Default, "com.apple.root.default-priority"),
      std::make_shared<GlobalQueue>(Priority::Low, "com.apple.root.low-priority"),
      std::make_shared<GlobalQueue>(Priority::Background, "com.apple.root.background-priority"),
  };
  return queues[static_cast<int>(priority)];
}

void async(const QueueRef& queue, Task task) { queue->async(std::move(task)); }

void after(double seconds, Task task) {
  Loop& l = loop();
  {
    std::lock_guard lock(l.mutex);
    double due = l.nowLocked() + std::max(0.0, seconds);
    l.timers.emplace(std::make_pair(due, l.timerOrder++), std::move(task));
  }
  l.changed.notify_all();
}

namespace runloop {

void setClockMode(ClockMode mode) {
  Loop& l = loop();
  std::lock_guard lock(l.mutex);
  l.claimMainThread();
  l.mode = mode;
  l.manualNow = 0;
  l.start = std::chrono::steady_clock::now();
  l.resetPhoneTimeLocked();
  Date::setSource(&phoneTime);
}

double phoneTime() {
  std::lock_guard lock(loop().mutex);
  return loop().phoneTimeLocked();
}

void setPhoneTime(double secondsSince1970) {
  Loop& l = loop();
  std::lock_guard lock(l.mutex);
  l.phoneOffset += secondsSince1970 - l.phoneTimeLocked();
}

ClockMode clockMode() {
  std::lock_guard lock(loop().mutex);
  return loop().mode;
}

double now() {
  std::lock_guard lock(loop().mutex);
  return loop().nowLocked();
}

int runOnce() {
  Loop& l = loop();
  int ran = 0;
  for (;;) {
    Task task;
    {
      std::lock_guard lock(l.mutex);
      l.claimMainThread();
      fireDueTimersLocked(l, l.nowLocked());
      if (l.tasks.empty()) return ran;
      task = std::move(l.tasks.front());
      l.tasks.pop_front();
    }
    runGuarded(task, "the main queue");
    ++ran;
  }
}

void runUntilIdle() {
  Loop& l = loop();
  for (;;) {
    runOnce();
    std::unique_lock lock(l.mutex);
    fireDueTimersLocked(l, l.nowLocked());
    if (!l.tasks.empty()) continue;
    if (l.background == 0) return;
    // Background work is still running; wake when it posts to the main queue or finishes.
    l.changed.wait_for(lock, std::chrono::milliseconds(50),
                       [&] { return !l.tasks.empty() || l.background == 0; });
  }
}

void drain() { runUntilIdle(); }

namespace {

// Manual clock: moves time to `seconds` ahead, jumping from timer to timer and settling the
// loop (with `settle`) after each.
void advanceManualClock(Loop& l, std::unique_lock<std::mutex>& lock, double seconds, void (*settle)()) {
  double target = l.manualNow + std::max(0.0, seconds);
  for (;;) {
    lock.unlock();
    settle();
    lock.lock();
    if (l.timers.empty() || l.timers.begin()->first.first > target) break;
    // Jump to the next timer's time and fire everything due then.
    l.manualNow = std::max(l.manualNow, l.timers.begin()->first.first);
    fireDueTimersLocked(l, l.manualNow);
  }
  l.manualNow = target;
  lock.unlock();
  settle();
}

}  // namespace

void advance(double seconds) {
  Loop& l = loop();
  std::unique_lock lock(l.mutex);
  if (l.mode == ClockMode::Manual) {
    advanceManualClock(l, lock, seconds, runUntilIdle);
    return;
  }
  double target = l.nowLocked() + std::max(0.0, seconds);
  for (;;) {
    lock.unlock();
    runOnce();
    lock.lock();
    double now = l.nowLocked();
    if (now >= target) break;
    double wake = target;
    if (!l.timers.empty()) wake = std::min(wake, l.timers.begin()->first.first);
    if (!l.tasks.empty()) continue;
    l.changed.wait_for(lock, std::chrono::duration<double>(std::max(0.0, wake - now)),
                       [&] { return !l.tasks.empty(); });
  }
}

void advanceMainQueue(double seconds) {
  Loop& l = loop();
  std::unique_lock lock(l.mutex);
  if (l.mode != ClockMode::Manual) {
    lock.unlock();
    advance(seconds);
    return;
  }
  advanceManualClock(l, lock, seconds, [] { runOnce(); });
}

bool hasPendingTimers() {
  std::lock_guard lock(loop().mutex);
  return !loop().timers.empty();
}

double nextTimerDue() {
  std::lock_guard lock(loop().mutex);
  return loop().timers.empty() ? -1 : loop().timers.begin()->first.first;
}

void reset() {
  std::lock_guard lock(loop().mutex);
  loop().tasks.clear();
  loop().timers.clear();
  loop().manualNow = 0;
  loop().resetPhoneTimeLocked();
  loop().stopping = false;
}

void run() {
  Loop& l = loop();
  {
    std::lock_guard lock(l.mutex);
    l.stopping = false;
  }
  for (;;) {
    runOnce();
    std::unique_lock lock(l.mutex);
    if (l.stopping) return;
    if (!l.tasks.empty()) continue;
    if (l.mode == ClockMode::Manual) {
      l.changed.wait(lock, [&] { return !l.tasks.empty() || l.stopping; });
      continue;
    }
    double now = l.nowLocked();
    double wake = l.timers.empty() ? now + 0.25 : l.timers.begin()->first.first;
    l.changed.wait_for(lock, std::chrono::duration<double>(std::max(0.0, wake - now)),
                       [&] { return !l.tasks.empty() || l.stopping; });
  }
}

void stop() {
  {
    std::lock_guard lock(loop().mutex);
    loop().stopping = true;
  }
  loop().changed.notify_all();
}

bool onMainThread() {
  std::lock_guard lock(loop().mutex);
  return !loop().mainThreadKnown || loop().mainThread == std::this_thread::get_id();
}

void beginExternalWork() { backgroundStarted(); }
void endExternalWork() { backgroundFinished(); }

}  // namespace runloop
}  // namespace fm::dispatch
