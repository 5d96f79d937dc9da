#include "platform/ui/gesture.h"

#include <memory>

namespace fm::ui {

bool TapGestureRecognizer::recognize() {
  if (!isEnabled() || !action_) return false;
  auto action = action_;  // the action may replace itself
  action(*this);
  return true;
}

}  // namespace fm::ui
