#include "platform/automation/registry.h"

#include <map>
#include <mutex>

namespace fm::automation {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, CommandInfo> commands;
  std::map<std::string, StateProvider> stateKeys;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void registerCommand(const std::string& name, Handler handler, std::string usage, std::string summary) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  CommandInfo& info = r.commands[name];
  info.name = name;
  if (!usage.empty() || info.usage.empty()) info.usage = usage.empty() ? name : std::move(usage);
  if (!summary.empty()) info.summary = std::move(summary);
  info.handler = std::move(handler);
  info.pendingModule.clear();
}

void unregisterCommand(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.commands.erase(name);
}

void declarePendingCommand(const std::string& name, std::string usage, std::string module) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.commands.find(name);
  if (it != r.commands.end() && it->second.handler) return;  // already provided
  CommandInfo& info = r.commands[name];
  info.name = name;
  info.usage = std::move(usage);
  info.summary = "not available yet (" + module + ")";
  info.pendingModule = std::move(module);
}

bool hasCommand(const std::string& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.commands.count(name) > 0;
}

std::vector<CommandInfo> commandList() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<CommandInfo> list;
  for (const auto& [name, info] : r.commands) list.push_back(info);
  return list;
}

Result<std::string> runCommand(const Command& command) {
  Handler handler;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.commands.find(command.name);
    if (it == r.commands.end())
      return Error{"command", 2, "unknown command \"" + command.name + "\" (\"help\" lists the commands)"};
    if (!it->second.handler)
      return Error{"command", 3,
                   "\"" + command.name + "\" is not available yet: " + it->second.pendingModule +
                       " is not in this build"};
    handler = it->second.handler;  // called outside the lock: a handler may run other commands
  }
  return handler(command);
}

Result<std::string> runLine(const std::string& line) {
  auto parsed = parseLine(line);
  if (!parsed) return parsed.error();
  if (!parsed->has_value()) return std::string();
  return runCommand(**parsed);
}

void registerStateKey(const std::string& key, StateProvider provider) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (provider)
    r.stateKeys[key] = std::move(provider);
  else
    r.stateKeys.erase(key);
}

void unregisterStateKey(const std::string& key) { registerStateKey(key, {}); }

void addRegisteredState(Value& state) {
  std::map<std::string, StateProvider> keys;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    keys = r.stateKeys;
  }
  // Read outside the lock: a provider may look at anything, commands included.
  for (const auto& [key, provider] : keys) {
    Value v = provider();
    state.set(key, v.isAbsent() ? Value::null() : v);
  }
}

}  // namespace fm::automation
