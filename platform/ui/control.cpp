#include "platform/ui/control.h"

#include <algorithm>

namespace fm::ui {

int Control::state() const {
  int s = control_state::Normal;
  if (highlighted_) s |= control_state::Highlighted;
  if (!enabled_) s |= control_state::Disabled;
  if (selected_) s |= control_state::Selected;
  return s;
}

int Control::addAction(ControlEvent event, Action action) {
  int id = nextId_++;
  actions_.push_back({id, event, std::move(action)});
  return id;
}

void Control::removeAction(int id) {
  actions_.erase(
      std::remove_if(actions_.begin(), actions_.end(), [id](const Entry& e) { return e.id == id; }),
      actions_.end());
}

void Control::removeAllActions() { actions_.clear(); }

bool Control::hasActions(ControlEvent event) const {
  return std::any_of(actions_.begin(), actions_.end(), [event](const Entry& e) { return e.event == event; });
}

void Control::sendActions(ControlEvent event) {
  if (!enabled_) return;
  // Actions may remove the control from its screen or drop the last reference to it.
  auto keep = weak_from_this().lock();
  std::vector<Action> todo;
  for (const auto& e : actions_)
    if (e.event == event && e.action) todo.push_back(e.action);
  for (auto& a : todo) a(*this);
}

bool Control::handleTap(Point) {
  if (!enabled_) return true;  // a disabled control swallows the tap
  sendActions(ControlEvent::TouchDown);
  sendActions(ControlEvent::TouchUpInside);
  return true;
}

}  // namespace fm::ui
