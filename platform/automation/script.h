#pragma once

// Running the command language: a script stops at its first failing line and says which line
// and why; the prompt reports a failure and carries on.

#include <iosfwd>
#include <string>
#include <string_view>

namespace fm::automation {

struct ScriptOutcome {
  bool ok = true;
  bool quit = false;    // the script (or the person) asked to quit
  int failedLine = 0;   // 1-based, when !ok
  std::string message;  // "line 4: tap Salvează: no visible view shows \"Salvează\""
  int linesRun = 0;
};

class ScriptRunner {
 public:
  // Command output goes to `out`; failures are in the outcome (and on `out` at the prompt).
  explicit ScriptRunner(std::ostream& out);

  // Runs every line of a script until the first failure or "quit".
  ScriptOutcome runScript(std::istream& script);
  // Reads lines, printing `prompt` before each, until "quit" or the end of the input. A failing
  // line prints "error: <why>" and the prompt goes on.
  ScriptOutcome runPrompt(std::istream& in, const std::string& prompt = "fishmap> ");
  // One line: "quit" and "help" are handled here, everything else by the registry.
  ScriptOutcome runOne(std::string_view line, int number);
  // One line of the prompt (the `number`-th read): a failure prints "error: <why>" and is kept in
  // `total`, which counts the line. Answers whether it asked to quit.
  bool runTyped(std::string_view line, int number, ScriptOutcome& total);

 private:
  std::ostream& out_;
};

// The text of "help": every command with its usage and summary.
std::string helpText();

}  // namespace fm::automation
