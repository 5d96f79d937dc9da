#pragma once

// The console: one line per message on standard error. There is no log file and there are no
// levels. The host's `log` command and tests read the lines back through the capture below.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fm::log {

// Writes one console line (a trailing newline is added). The message is written escaped (see
// escaped): messages carry texts from outside (server replies, file names), and a line break or
// a terminal control in them must not forge a line of its own or act on the terminal.
void line(const std::string& message);

// The text with its control characters written as visible escapes: "\n", "\r", "\t", "\xHH"
// for the other C0 controls, DEL and the C1 controls (U+0080 to U+009F), and the Unicode line and
// paragraph separators; a backslash is doubled, so an escape in the text reads apart from ours.
// Everything else, UTF-8 included, stays as it is.
std::string escaped(std::string_view text);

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
