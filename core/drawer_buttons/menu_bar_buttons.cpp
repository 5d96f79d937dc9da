#include "core/drawer_buttons/menu_bar_buttons.h"

#include "platform/ui/image_view.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

namespace {

fm::ui::BarButtonItemRef imageItem(const char* image, std::function<void()> pressed) {
  return std::make_shared<fm::ui::BarButtonItem>(fm::ui::Image::named(image),
                                                 fm::ui::BarButtonItemStyle::Bordered,
                                                 [pressed = std::move(pressed)](fm::ui::BarButtonItem&) {
                                                   if (pressed) pressed();
                                                 });
}

}  // namespace

fm::ui::BarButtonItemRef leftMenuBarButtonItem(std::function<void()> pressed) {
  return imageItem(kLeftMenuButtonImage, std::move(pressed));
}

fm::ui::BarButtonItemRef rightMenuBarButtonItem(std::function<void()> pressed) {
  return imageItem(kRightMenuButtonImage, std::move(pressed));
}

std::shared_ptr<fm::drawer::DrawerContainer> menuContainerViewController(
    const fm::ui::ViewController& controller) {
  auto tabs = controller.tabBarController();
  if (!tabs) return nullptr;
  return std::dynamic_pointer_cast<fm::drawer::DrawerContainer>(tabs->parent());
}

fm::ui::ViewRef navigationBarLogoView() {
  return std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("navigationBarLogo.png"));
}

}  // namespace tk
