#pragma once

// What a view's layer adds to the view: corner radius, border, shadow, and (on the window's
// layer) whole-window transitions. Transitions are recorded with their kind, direction,
// duration and timing so screenshots and tests can see them; each is in progress for its
// duration on the run loop's clock.

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/color.h"
#include "platform/ui/geometry.h"

namespace fm::ui {

enum class TimingFunction { Linear, EaseIn, EaseOut, EaseInEaseOut, Default };

enum class TransitionType { Fade, MoveIn, Push, Reveal };
// The side the new content comes from.
enum class TransitionSubtype { FromRight, FromLeft, FromTop, FromBottom };

struct Transition {
  TransitionType type = TransitionType::Push;
  TransitionSubtype subtype = TransitionSubtype::FromRight;
  double duration = 0.25;
  TimingFunction timing = TimingFunction::Default;
  std::string key;       // the key it was added under
  double startTime = 0;  // the run loop's clock when it was added
};

class Layer {
 public:
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::black();
  Color shadowColor = Color::black();
  double shadowOpacity = 0;  // 0 = no shadow
  double shadowRadius = 3;
  Size shadowOffset{0, -3};
  bool shouldRasterize = false;

  // Adds a transition: the next change of what the layer shows slides or fades in over
  // `duration`. `completion` (optional) runs on the main queue when it is over.
  void addTransition(Transition transition, const std::string& key = "",
                     std::function<void()> completion = {});
  // Every transition added so far, oldest first.
  const std::vector<Transition>& transitions() const { return transitions_; }
  // The transition still running on the clock, or nullptr.
  const Transition* activeTransition() const;
  void clearTransitions() { transitions_.clear(); }

 private:
  std::vector<Transition> transitions_;
};

}  // namespace fm::ui
