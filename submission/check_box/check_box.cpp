/*
 * Declares the layout before each load so the resource exists; an empty or failed load answers
 * null.
 */
#include "submission/check_box/check_box.h"

#include "platform/ui/interface_resources.h"

namespace tk {

std::shared_ptr<TKCheckBox> TKCheckBox::init() {
  declareCheckBoxLayout();
  auto objects = fm::ui::loadInterface("TKCheckBox", nullptr);
  if (!objects || objects->empty()) return nullptr;
  return std::dynamic_pointer_cast<TKCheckBox>(objects->front());
}

}  // namespace tk
