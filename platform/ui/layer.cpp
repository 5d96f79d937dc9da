#include "platform/ui/layer.h"

#include "platform/dispatch/dispatch.h"

namespace fm::ui {

void Layer::addTransition(Transition transition, const std::string& key, std::function<void()> completion) {
  transition.key = key;
  transition.startTime = dispatch::runloop::now();
  transitions_.push_back(transition);
  if (completion) dispatch::after(transition.duration, std::move(completion));
}

const Transition* Layer::activeTransition() const {
  if (transitions_.empty()) return nullptr;
  const Transition& t = transitions_.back();
  return dispatch::runloop::now() < t.startTime + t.duration ? &t : nullptr;
}

}  // namespace fm::ui
