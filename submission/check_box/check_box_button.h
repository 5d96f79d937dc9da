#pragma once

// The box of one check-box row. Its tick lives in a number of its own, `state` (1 unticked,
// 0 ticked), which stands in for the control's flag state: the box's look follows it through
// the image set for the normal control state, never through the control's own flags.

#include <memory>
#include <string>

#include "platform/ui/button.h"

namespace tk {

class TKCheckBoxButton : public fm::ui::Button {
 public:
  static constexpr int kTicked = 0;
  static constexpr int kUnticked = 1;
  static constexpr const char* kTickedImage = "addLocationStep2CheckBox";
  static constexpr const char* kUntickedImage = "addLocationStep2CheckBoxDeselected";

  static std::shared_ptr<TKCheckBoxButton> initWithFrame(fm::ui::Rect frame);
  explicit TKCheckBoxButton(fm::ui::Rect frame);
  TKCheckBoxButton() : TKCheckBoxButton(fm::ui::Rect{}) {}

  std::string kind() const override { return "TKCheckBoxButton"; }

  // Deliberately hides Control::state(): readers of a box ask for the tick, not the flags.
  int state() const { return state_; }
  void setState(int state) { state_ = state; }

  // Sets the image of the normal control state by its bundle name and remembers the name.
  void setNormalImageNamed(const std::string& name);
  const std::string& normalImageName() const { return normalImageName_; }

 private:
  int state_ = kUnticked;
  std::string normalImageName_;
};

}  // namespace tk
