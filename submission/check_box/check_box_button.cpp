/*
 * Makes custom-type buttons whose look changes only through the named normal-state image; the name
 * is kept so the box's current image can be read back.
 */
#include "submission/check_box/check_box_button.h"

namespace tk {

std::shared_ptr<TKCheckBoxButton> TKCheckBoxButton::initWithFrame(fm::ui::Rect frame) {
  return std::make_shared<TKCheckBoxButton>(frame);
}

TKCheckBoxButton::TKCheckBoxButton(fm::ui::Rect frame) : Button(frame, fm::ui::ButtonType::Custom) {}

void TKCheckBoxButton::setNormalImageNamed(const std::string& name) {
  normalImageName_ = name;
  setImage(fm::ui::Image::named(name), fm::ui::control_state::Normal);
}

}  // namespace tk
