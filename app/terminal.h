#pragma once

// Where a person reads the host: the prompt, the commands' answers, and the application's console
// lines (written from any thread, at any time). At a terminal the console lines are marked
// "console: " and never run on from an open prompt: a line that comes while the prompt waits
// starts on a line of its own and the prompt is shown again under it.

#include <iosfwd>
#include <istream>
#include <mutex>
#include <string>

#include "platform/automation/script.h"

namespace fm::host {

// The mark of the application's console lines at a terminal.
inline constexpr const char* kConsoleMark = "console: ";

class Terminal {
 public:
  // `prompt` is shown before each line read ("" for none: piped input, a script). With
  // `markConsole`, console lines go to `err` marked; without, they are the console's own.
  Terminal(std::ostream& out, std::ostream& err, std::string prompt, bool markConsole);

  std::ostream& out() { return out_; }
  bool marksConsole() const { return markConsole_; }
  // Prints the prompt (when there is one) and leaves it open for the person's line.
  void showPrompt();
  // The person's line has come: the prompt is closed.
  void lineTaken();
  // One console line, from any thread.
  void consoleLine(const std::string& line);

 private:
  std::mutex mutex_;
  std::ostream& out_;
  std::ostream& err_;
  std::string prompt_;
  bool markConsole_;
  bool promptOpen_ = false;
};

// Reads lines from `in` on a thread of its own and runs each as it comes. Between lines the run
// loop keeps going, so on the real clock timers fire and animations move while the host waits
// for the next line; a line already waiting runs at once. A failing line prints
// "error: <why>" and the next one runs. Ends at "quit" or the end of the input.
automation::ScriptOutcome runPrompt(std::istream& in, Terminal& terminal);

}  // namespace fm::host
