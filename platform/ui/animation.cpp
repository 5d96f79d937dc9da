#include "platform/ui/animation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/ui/animation_internal.h"

namespace fm::ui {

namespace {

// The capture stack: a null entry means "not animated" (performWithoutAnimation).
std::vector<std::shared_ptr<detail::AnimationGroup>>& captureStack() {
  static std::vector<std::shared_ptr<detail::AnimationGroup>> s;
  return s;
}
bool& enabledFlag() {
  static bool on = true;
  return on;
}
int& runningCount() {
  static int n = 0;
  return n;
}

double bezier(double p1, double p2, double t) {
  // One coordinate of a cubic Bezier from 0 to 1 with control points p1, p2.
  double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}

// The eased value of a timing curve with control points (x1, y1), (x2, y2) at time x.
double solveCurve(double x1, double y1, double x2, double y2, double x) {
  double lo = 0, hi = 1, t = x;
  for (int i = 0; i < 40; ++i) {
    t = (lo + hi) / 2;
    if (bezier(x1, x2, t) < x)
      lo = t;
    else
      hi = t;
  }
  return bezier(y1, y2, t);
}

}  // namespace

namespace detail {

double AnimationGroup::progress() const {
  if (done) return 1;
  double t = duration > 0 ? (dispatch::runloop::now() - start - delay) / duration : 1;
  t = std::clamp(t, 0.0, 1.0);
  return curveProgress(curve, t);
}

void AnimationGroup::complete(bool finished, bool now) {
  if (done) return;
  done = true;
  --runningCount();
  auto c = std::move(completion);
  completion = nullptr;
  if (!c) return;
  if (now)
    c(finished);
  else
    dispatch::async(dispatch::main(), [c = std::move(c), finished] { c(finished); });
}

std::shared_ptr<AnimationGroup> capturingGroup() {
  auto& s = captureStack();
  return s.empty() ? nullptr : s.back();
}

}  // namespace detail

double curveProgress(AnimationCurve curve, double t) {
  t = std::clamp(t, 0.0, 1.0);
  switch (curve) {
    case AnimationCurve::Linear:
      return t;
    case AnimationCurve::EaseIn:
      return solveCurve(0.42, 0, 1, 1, t);
    case AnimationCurve::EaseOut:
      return solveCurve(0, 0, 0.58, 1, t);
    case AnimationCurve::EaseInOut:
      return solveCurve(0.42, 0, 0.58, 1, t);
  }
  return t;
}

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion) {
  animate(duration, AnimationOptions{}, changes, std::move(completion));
}

void animate(double duration, AnimationOptions options, const std::function<void()>& changes,
             AnimationCompletion completion) {
  if (!enabledFlag() || duration <= 0) {
    performWithoutAnimation(changes);
    if (completion) dispatch::async(dispatch::main(), [c = std::move(completion)] { c(true); });
    return;
  }
  auto group = std::make_shared<detail::AnimationGroup>();
  group->start = dispatch::runloop::now();
  group->delay = std::max(0.0, options.delay);
  group->duration = duration;
  group->curve = options.curve;
  group->completion = std::move(completion);
  ++runningCount();
  captureStack().push_back(group);
  if (changes) changes();
  captureStack().pop_back();
  dispatch::after(group->delay + duration, [group] { group->complete(true, true); });
}

void performWithoutAnimation(const std::function<void()>& changes) {
  captureStack().push_back(nullptr);
  if (changes) changes();
  captureStack().pop_back();
}

void setAnimationsEnabled(bool enabled) { enabledFlag() = enabled; }
bool areAnimationsEnabled() { return enabledFlag(); }
int runningAnimationCount() { return runningCount(); }

}  // namespace fm::ui
