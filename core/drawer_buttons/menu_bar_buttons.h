#pragma once

// The drawer bar buttons of the tab screens and the detail screens: on the left
// "searchNavigationBarButtonItem.png", which toggles the left drawer; on the right
// "friendsNavigationBarButtonItem.png", which toggles the right drawer. A screen reaches the
// drawer container through its own place in the hierarchy: the container is the parent of the
// screen's tab bar controller.

#include <functional>
#include <memory>

#include "platform/drawer/drawer_container.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/view_controller.h"

namespace tk {

inline constexpr const char* kLeftMenuButtonImage = "searchNavigationBarButtonItem.png";
inline constexpr const char* kRightMenuButtonImage = "friendsNavigationBarButtonItem.png";

// Bordered image items whose press runs `pressed`.
fm::ui::BarButtonItemRef leftMenuBarButtonItem(std::function<void()> pressed);
fm::ui::BarButtonItemRef rightMenuBarButtonItem(std::function<void()> pressed);

// The drawer container above `controller` (the parent of its tab bar controller), or nullptr.
std::shared_ptr<fm::drawer::DrawerContainer> menuContainerViewController(
    const fm::ui::ViewController& controller);

// The navigation title view every main screen shows: an image view of "navigationBarLogo.png".
fm::ui::ViewRef navigationBarLogoView();

}  // namespace tk
