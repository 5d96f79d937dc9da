#include "submission/check_box/check_box.h"

#include <mutex>

#include "platform/ui/interface_resources.h"

namespace tk {

std::shared_ptr<TKCheckBox> TKCheckBox::init() {
  static std::once_flag registered;
  std::call_once(registered, registerCheckBoxInterface);
  auto owner = std::make_shared<TKCheckBox>();
  auto objects = fm::ui::loadInterface("TKCheckBox", owner);
  if (!objects || objects->empty()) return nullptr;
  return std::dynamic_pointer_cast<TKCheckBox>(objects->front());
}

}  // namespace tk
