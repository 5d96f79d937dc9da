#pragma once

// Block animations on the run loop's clock. Inside `changes`, setting a view's frame, bounds,
// alpha or background colour records an animation from the current presentation value to the
// new one; the property itself takes the new value at once (readers see where it is going,
// screenshots see View::presentation*()). The completion runs on the main queue when the
// animation ends, with finished = true, or as soon as another animation (or an unanimated set)
// of the same property on the same view takes over, with finished = false.

#include <functional>

namespace fm::ui {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
};

using AnimationCompletion = std::function<void(bool finished)>;

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion = {});
void animate(double duration, AnimationOptions options, const std::function<void()>& changes,
             AnimationCompletion completion = {});
// Runs `changes` with no animation even inside an animation block.
void performWithoutAnimation(const std::function<void()>& changes);
// Turning animations off makes every animate() apply at once and complete (finished) on the
// main queue right after.
void setAnimationsEnabled(bool enabled);
bool areAnimationsEnabled();

// The eased progress (0..1) of a curve at linear time t (0..1).
double curveProgress(AnimationCurve curve, double t);
// How many animation blocks are still running.
int runningAnimationCount();

}  // namespace fm::ui
