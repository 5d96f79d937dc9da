#include "platform/ui/activity_indicator.h"

namespace fm::ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : ActivityIndicatorView(Rect{}, style) {
  Size s = spinnerSize();
  setFrame({0, 0, s.width, s.height});
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style)
    : View(frame), style_(style) {
  setHidden(true);
  setUserInteractionEnabled(false);
}

Size ActivityIndicatorView::spinnerSize() const {
  return style_ == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  if (!animating_) setHidden(on);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

}  // namespace fm::ui
