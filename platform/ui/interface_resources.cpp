#include "platform/ui/interface_resources.h"

#include <map>
#include <mutex>

#include "platform/foundation/log.h"

namespace fm::ui {

namespace {
std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, InterfaceBuilder>& registry() {
  static std::map<std::string, InterfaceBuilder> r;
  return r;
}
}  // namespace

void registerInterface(const std::string& name, InterfaceBuilder builder) {
  std::lock_guard lock(registryMutex());
  if (builder)
    registry()[name] = std::move(builder);
  else
    registry().erase(name);
}

bool hasInterface(const std::string& name) {
  std::lock_guard lock(registryMutex());
  return registry().count(name) > 0;
}

std::optional<TopLevelObjects> loadInterface(const std::string& name, const InterfaceObjectRef& owner) {
  InterfaceBuilder builder;
  {
    std::lock_guard lock(registryMutex());
    auto it = registry().find(name);
    if (it != registry().end()) builder = it->second;
  }
  if (!builder) {
    log::line("Interface resource \"" + name + "\" not found");
    return std::nullopt;
  }
  // The builder may load other resources: it runs outside the lock.
  return builder(owner);
}

}  // namespace fm::ui
