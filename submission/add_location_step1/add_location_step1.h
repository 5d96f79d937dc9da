#pragma once

// The panel at the foot of the step-one map: a short hint and the next button that asks the
// add-place screen to go on to the form. The screen decides what next means in each state.

#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/view.h"

namespace tk {

class TKAddLocationStep1Delegate {
 public:
  virtual ~TKAddLocationStep1Delegate() = default;
  virtual void isTimeToLoadFinalStep() = 0;
};

class TKAddLocationStep1 : public fm::ui::View {
 public:
  using fm::ui::View::View;
  std::string kind() const override { return "TKAddLocationStep1"; }

  std::weak_ptr<TKAddLocationStep1Delegate> addLocationStep1Delegate() const { return delegate_; }
  void setAddLocationStep1Delegate(std::weak_ptr<TKAddLocationStep1Delegate> d) { delegate_ = std::move(d); }

  // The next button's action.
  void nextStepAction(fm::ui::Control& sender);

 private:
  std::weak_ptr<TKAddLocationStep1Delegate> delegate_;
};

}  // namespace tk
