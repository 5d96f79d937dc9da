#include "platform/automation/script.h"

#include <istream>
#include <ostream>

#include "platform/automation/registry.h"

namespace fm::automation {

ScriptRunner::ScriptRunner(std::ostream& out) : out_(out) {}

ScriptOutcome ScriptRunner::runOne(std::string_view line, int number) {
  ScriptOutcome outcome;
  auto fail = [&](const std::string& why) {
    outcome.ok = false;
    outcome.failedLine = number;
    outcome.message = (number > 0 ? "line " + std::to_string(number) + ": " : std::string()) + why;
    return outcome;
  };
  auto parsed = parseLine(line, number);
  if (!parsed) return fail(std::string(line) + ": " + parsed.error().message);
  if (!parsed->has_value()) return outcome;
  const Command& command = **parsed;
  outcome.linesRun = 1;
  if (command.name == "quit") {
    outcome.quit = true;
    return outcome;
  }
  if (command.name == "help") {
    out_ << helpText();
    return outcome;
  }
  auto result = runCommand(command);
  if (!result) {
    // Name the command as written, so a long script points at the exact step.
    std::string written = command.source;
    while (!written.empty() && (written.front() == ' ' || written.front() == '\t')) written.erase(0, 1);
    return fail(written + ": " + result.error().message);
  }
  if (!result->empty()) {
    out_ << *result;
    if (result->back() != '\n') out_ << '\n';
  }
  out_.flush();
  return outcome;
}

ScriptOutcome ScriptRunner::runScript(std::istream& script) {
  ScriptOutcome total;
  std::string line;
  int number = 0;
  while (std::getline(script, line)) {
    ++number;
    // Editors that save a byte-order mark put it before the first command.
    if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    ScriptOutcome one = runOne(line, number);
    total.linesRun += one.linesRun;
    if (!one.ok) {
      one.linesRun = total.linesRun;
      return one;
    }
    if (one.quit) {
      total.quit = true;
      break;
    }
  }
  return total;
}

ScriptOutcome ScriptRunner::runPrompt(std::istream& in, const std::string& prompt) {
  ScriptOutcome total;
  std::string line;
  int number = 0;
  for (;;) {
    out_ << prompt << std::flush;
    if (!std::getline(in, line)) break;
    if (runTyped(line, ++number, total)) break;
  }
  return total;
}

bool ScriptRunner::runTyped(std::string_view line, int number, ScriptOutcome& total) {
  ScriptOutcome one = runOne(line, 0);
  total.linesRun += one.linesRun;
  if (!one.ok) {
    out_ << "error: " << one.message << '\n' << std::flush;
    total.ok = false;
    total.failedLine = number;
    total.message = one.message;
  }
  if (one.quit) total.quit = true;
  return one.quit;
}

std::string helpText() {
  std::string text = "commands:\n  quit\n  help\n";
  for (const auto& info : commandList()) {
    text += "  " + info.usage;
    if (!info.summary.empty()) text += "    — " + info.summary;
    text += '\n';
  }
  return text;
}

}  // namespace fm::automation
