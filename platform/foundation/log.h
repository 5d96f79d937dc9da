#pragma once

// The console: one line per message on standard error. There is no log file and there are no
// levels. The host's `log` command and tests read the lines back through the capture below.

#include <functional>
#include <string>
#include <vector>

namespace fm::log {

// Writes one console line (a trailing newline is added).
void line(const std::string& message);

// Every line written since the last call (the host's `log` command); thread-safe.
std::vector<std::string> takeCaptured();
// Every line written since start (or since clearCaptured), without taking them.
std::vector<std::string> captured();
void clearCaptured();
// Whether lines also go to standard error (on by default; tests may quiet them).
void setEcho(bool echo);
// Where echoed lines go instead of standard error (the host sets it at a terminal, to keep them
// apart from its prompt); empty puts them back. Called once per line, one line at a time, from
// the thread that wrote it.
void setEchoWriter(std::function<void(const std::string&)> writer);

}  // namespace fm::log
