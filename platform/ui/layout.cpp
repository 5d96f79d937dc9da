#include "platform/ui/layout.h"

#include <mutex>

#include "platform/foundation/log.h"

namespace fm::ui::layout {

void Loading::unconnected(const std::string& what) const {
  if (owner_)
    log::line("Interface resource \"" + name_ + "\": " + what + " has no object of its class to go to");
}

void Loading::connect() {
  // Connections run once each, in declaration order; one may not add another.
  auto pending = std::move(connections_);
  connections_.clear();
  for (auto& c : pending) c(*this);
}

void declare(const std::string& name, std::vector<Item> topLevel) {
  registerInterface(name, [name, topLevel = std::move(topLevel)](const InterfaceObjectRef& owner) {
    Loading loading(name, owner);
    for (const auto& item : topLevel) loading.addObject(item(loading));
    loading.connect();
    return loading.objects();
  });
}

void declareOnce(const std::string& name, const std::function<std::vector<Item>()>& make) {
  // Two screens made at once on different queues must not both declare.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (hasInterface(name)) return;
  declare(name, make());
}

}  // namespace fm::ui::layout
