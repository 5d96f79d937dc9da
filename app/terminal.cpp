#include "app/terminal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "platform/dispatch/dispatch.h"

namespace fm::host {

Terminal::Terminal(std::ostream& out, std::ostream& err, std::string prompt, bool markConsole)
    : out_(out), err_(err), prompt_(std::move(prompt)), markConsole_(markConsole) {}

void Terminal::showPrompt() {
  std::lock_guard lock(mutex_);
  if (prompt_.empty()) return;
  out_ << prompt_ << std::flush;
  promptOpen_ = true;
}

void Terminal::lineTaken() {
  std::lock_guard lock(mutex_);
  promptOpen_ = false;
}

void Terminal::consoleLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  // The prompt is on screen with the cursor after it: the console line goes under it, and the
  // prompt comes again below (what the person already typed still counts).
  if (promptOpen_) out_ << '\n' << std::flush;
  err_ << ((markConsole_ ? kConsoleMark : "") + line + '\n') << std::flush;
  if (promptOpen_) out_ << prompt_ << std::flush;
}

namespace {

// What the reader thread and the loop share. The reader may outlive the loop (after "quit" it is
// left blocked on input that never comes), so it holds the state too.
struct Incoming {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<std::string> lines;
  bool ended = false;
  std::atomic<bool> wantMore{true};
};

}  // namespace

automation::ScriptOutcome runPrompt(std::istream& in, Terminal& terminal) {
  auto incoming = std::make_shared<Incoming>();
  std::thread reader([incoming, &in] {
    std::string line;
    while (incoming->wantMore && std::getline(in, line)) {
      std::lock_guard lock(incoming->mutex);
      incoming->lines.push_back(line);
      incoming->arrived.notify_one();
    }
    std::lock_guard lock(incoming->mutex);
    incoming->ended = true;
    incoming->arrived.notify_one();
  });

  automation::ScriptRunner runner(terminal.out());
  automation::ScriptOutcome total;
  int number = 0;
  terminal.showPrompt();
  for (;;) {
    dispatch::runloop::runOnce();
    std::optional<std::string> line;
    {
      std::unique_lock lock(incoming->mutex);
      if (incoming->lines.empty() && !incoming->ended) {
        // Wake for the next timer (an animation's frame, a delayed call) or the next line.
        double due = dispatch::runloop::hasPendingTimers()
                         ? dispatch::runloop::nextTimerDue() - dispatch::runloop::now()
                         : 0.05;
        incoming->arrived.wait_for(lock, std::chrono::duration<double>(std::clamp(due, 0.001, 0.05)));
      }
      if (!incoming->lines.empty()) {
        line = std::move(incoming->lines.front());
        incoming->lines.pop_front();
      } else if (incoming->ended) {
        break;
      }
    }
    if (!line) continue;
    terminal.lineTaken();
    if (runner.runTyped(*line, ++number, total)) break;
    terminal.showPrompt();
  }
  incoming->wantMore = false;
  bool ended;
  {
    std::lock_guard lock(incoming->mutex);
    ended = incoming->ended;
  }
  // After "quit" the reader may be blocked on input that never comes; it ends with the process.
  if (ended)
    reader.join();
  else
    reader.detach();
  return total;
}

}  // namespace fm::host
