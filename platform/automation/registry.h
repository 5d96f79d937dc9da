#pragma once

// The commands the language knows. Modules add their own at start (the map component adds
// "map", the sensors "accel", "cast" and "location", the application "state"...). A command
// whose module is not in the build is declared pending and answers "not available yet", so a
// script learns at once that it asked for something this build cannot do.

#include <functional>
#include <string>
#include <vector>

#include "platform/automation/command.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::automation {

// What a command prints on success (may be empty), or why it failed.
using Handler = std::function<Result<std::string>(const Command&)>;

struct CommandInfo {
  std::string name;
  std::string usage;          // "tap <text>|#<tag>"
  std::string summary;        // one line for "help"
  Handler handler;            // empty while pending
  std::string pendingModule;  // who will provide it, while pending
};

// Adds or replaces a command. Thread-safe; handlers run on the main thread.
void registerCommand(const std::string& name, Handler handler, std::string usage = {},
                     std::string summary = {});
void unregisterCommand(const std::string& name);
// Declares a command that a module not yet in the build will provide ("the map component").
void declarePendingCommand(const std::string& name, std::string usage, std::string module);
bool hasCommand(const std::string& name);
// Every known command, by name.
std::vector<CommandInfo> commandList();

// Runs a parsed command: unknown names and pending commands are errors naming what is wrong.
Result<std::string> runCommand(const Command& command);
// Parses and runs one line (a blank line or a comment does nothing).
Result<std::string> runLine(const std::string& line);

// Keys a module adds to the object the `state` command prints (a screen's own state, read on
// the main thread each time `state` runs). A key registered again replaces the earlier one.
using StateProvider = std::function<Value()>;
void registerStateKey(const std::string& key, StateProvider provider);
void unregisterStateKey(const std::string& key);
// The registered keys with their current values, added into `state` (a dictionary).
void addRegisteredState(Value& state);

// The built-in commands that need no screen: wait, idle, log, expect-log, expect-state, and the
// pending declarations of the sensor, map, social and application commands. Idempotent.
void registerBuiltinCommands();

}  // namespace fm::automation
