// Commands that need no screen: the clock, the console, the application state, and the
// declarations of the commands that other modules provide.

#include <mutex>

#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"

namespace fm::automation {
namespace {

Error usageError(const std::string& usage) { return Error{"command", 4, "usage: " + usage}; }

// Longer waits are typing mistakes: on the real clock they would block the host for that long,
// and on the manual clock a repeating timer would fire for every second of them.
constexpr double kLongestWait = 86400;

Result<std::string> waitCommand(const Command& c) {
  auto seconds = parseNumber(c.arg(0));
  if (c.args.size() != 1 || !seconds || *seconds < 0) return usageError("wait <seconds>");
  if (*seconds > kLongestWait) return Error{"command", 4, "wait: at most 86400 seconds (one day) at a time"};
  dispatch::runloop::advance(*seconds);
  return std::string();
}

// Moves the phone's wall clock forward to a date without running timers: what a person does
// by changing the phone's time, and the way to cross a day without waiting through it.
Result<std::string> clockCommand(const Command& c) {
  const char* usage = "clock <yyyy-MM-ddTHH:mm[:ss]>";
  if (c.args.empty()) return calendar::format(Date::now(), "yyyy-MM-dd'T'HH:mm:ss");
  auto date = parseDateTime(c.arg(0));
  if (c.args.size() != 1 || !date) return usageError(usage);
  if (date->seconds < Date::now().seconds)
    return Error{"command", 4,
                 "clock: the phone's time only moves forward (it is " +
                     calendar::format(Date::now(), "yyyy-MM-dd'T'HH:mm:ss") + ")"};
  dispatch::runloop::setPhoneTime(date->seconds);
  dispatch::runloop::runUntilIdle();
  return std::string();
}

Result<std::string> idleCommand(const Command& c) {
  if (!c.args.empty()) return usageError("idle");
  // Background work may post back to the main queue, which may start more background work.
  for (int round = 0; round < 100; ++round) {
    dispatch::runloop::drain();
    dispatch::runloop::runUntilIdle();
    if (dispatch::runloop::runOnce() == 0) break;
  }
  return std::string();
}

Result<std::string> logCommand(const Command& c) {
  if (!c.args.empty()) return usageError("log");
  std::string out;
  for (const auto& line : log::takeCaptured()) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

Result<std::string> expectLogCommand(const Command& c) {
  if (c.rest.empty()) return usageError("expect-log <text>");
  for (const auto& line : log::captured())
    if (line.find(c.rest) != std::string::npos) return std::string();
  return Error{"expect", 1, "no console line contains \"" + c.rest + "\""};
}

bool sameValue(const Value& a, const Value& b) {
  // A JSON boolean is never the number 0 or 1: the state keeps them apart.
  if (a.isBool() != b.isBool()) return false;
  if (a.isNumber() && b.isNumber() && !a.isBool() && !b.isBool()) return a.doubleValue() == b.doubleValue();
  return a == b;
}

// The value at a key path "a.b.2" of a state object: dictionary keys and list indexes.
Value valueAtPath(const Value& root, const std::string& path) {
  Value current = root;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t dot = path.find('.', start);
    std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (current.isList()) {
      auto index = parseInteger(part);
      if (!index || *index < 0) return Value();
      current = current.at(static_cast<std::size_t>(*index));
    } else {
      current = current.valueForKey(part);
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return current;
}

Result<std::string> expectStateCommand(const Command& c) {
  if (c.args.size() < 2) return usageError("expect-state <key> <json>");
  const std::string& key = c.args[0];
  // The expected value is everything after the key, as written (JSON has its own quotes).
  std::string expectedText = c.rest.substr(c.rest.find(key) + key.size());
  auto expected = json::parseFragment(expectedText);
  if (!expected) return Error{"expect", 2, "the expected value is not JSON: " + expected.error().message};

  Command stateCommand;
  stateCommand.name = "state";
  stateCommand.line = c.line;
  auto state = runCommand(stateCommand);
  if (!state) return state.error();
  auto parsed = json::parse(*state);
  if (!parsed) return Error{"expect", 3, "the state is not JSON: " + parsed.error().message};
  Value actual = valueAtPath(*parsed, key);
  if (actual.isAbsent()) return Error{"expect", 4, "the state has no \"" + key + "\""};
  if (!sameValue(actual, *expected))
    return Error{"expect", 5,
                 "state \"" + key + "\" is " + json::write(actual) + ", not " + json::write(*expected)};
  return std::string();
}

}  // namespace

void registerBuiltinCommands() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerCommand("wait", waitCommand, "wait <seconds>",
                    "let the clock run (the only way time moves on the manual clock)");
    registerCommand("clock", clockCommand, "clock [<yyyy-MM-ddTHH:mm[:ss]>]",
                    "prints the phone's date and time, or sets it forward (timers do not fire)");
    registerCommand("idle", idleCommand, "idle", "run until no work is pending");
    registerCommand("log", logCommand, "log", "the console lines since the last log");
    registerCommand("expect-log", expectLogCommand, "expect-log <text>",
                    "fail unless a console line contains the text");
    registerCommand("expect-state", expectStateCommand, "expect-state <key> <json>",
                    "fail unless the application state holds that value");

    const std::string map = "the map component";
    declarePendingCommand("map",
                          "map camera <lat> <lon> <zoom> | pan <dx> <dy> | longpress <lat> <lon> | "
                          "marker <lat> <lon> | callout | drag <lat> <lon>",
                          map);
    const std::string sensors = "the device sensors";
    declarePendingCommand("accel", "accel <x> <y> <z>", sensors);
    declarePendingCommand("cast", "cast", sensors);
    declarePendingCommand("location", "location <lat> <lon>", sensors);
    declarePendingCommand("pick-photo", "pick-photo <png file>|cancel", sensors);
    declarePendingCommand("social", "social ok <profile json>|cancel|renew|message <text>|error <reply json>",
                          "the social sign-in component");
    declarePendingCommand("state", "state", "the application");
  });
}

}  // namespace fm::automation
