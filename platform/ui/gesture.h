#pragma once

// Gesture recognisers attached to views. Only taps are recognised here: a person's tap (see
// View::handleTap) runs the action of each enabled tap recogniser of the tapped view.

#include <functional>
#include <memory>

namespace fm::ui {

class View;

class GestureRecognizer {
 public:
  virtual ~GestureRecognizer() = default;
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // Whether a recognised gesture keeps the touch from the views below (controls under a
  // tap-to-dismiss recogniser still get their taps when false).
  bool cancelsTouchesInView() const { return cancelsTouches_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouches_ = cancels; }
  View* view() const { return view_; }

 private:
  friend class View;
  bool enabled_ = true;
  bool cancelsTouches_ = true;
  View* view_ = nullptr;
};

class TapGestureRecognizer : public GestureRecognizer {
 public:
  using Action = std::function<void(TapGestureRecognizer&)>;
  explicit TapGestureRecognizer(Action action = {}) : action_(std::move(action)) {}
  void setAction(Action action) { action_ = std::move(action); }
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps; }
  // Runs the action as if recognised (when enabled). Answers whether it ran.
  bool recognize();

 private:
  Action action_;
  int taps_ = 1;
};

}  // namespace fm::ui
