#pragma once

// Shared between the views and the animation engine.

#include <memory>

#include "platform/ui/animation.h"
#include "platform/ui/view.h"

namespace fm::ui::detail {

struct AnimationGroup {
  double start = 0;
  double delay = 0;
  double duration = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  AnimationCompletion completion;
  bool done = false;

  // Progress 0..1 on the clock, eased.
  double progress() const;
  // Ends the group once: the completion runs (at once when `now`, else posted to the main
  // queue).
  void complete(bool finished, bool now);
};

// The group that property changes are recorded into right now, or nullptr.
std::shared_ptr<AnimationGroup> capturingGroup();

}  // namespace fm::ui::detail
