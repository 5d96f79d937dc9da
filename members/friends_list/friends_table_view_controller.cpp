#include "members/friends_list/friends_table_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

std::shared_ptr<TKFriendsTableViewController> TKFriendsTableViewController::init() {
  auto screen = std::make_shared<TKFriendsTableViewController>();
  screen->setupMenuBarButtonItems();
  return screen;
}

TKFriendsTableViewController::TKFriendsTableViewController()
    : TableViewController(fm::ui::TableViewStyle::Plain) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("FriendsNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("prieteniTabBarImage.png"));
}

void TKFriendsTableViewController::setupMenuBarButtonItems() {
  std::weak_ptr<TKFriendsTableViewController> weak =
      std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(leftMenuBarButtonItem([weak] {
    if (auto self = weak.lock()) self->leftSideMenuButtonPressed();
  }));
  navigationItem().setRightBarButtonItem(rightMenuBarButtonItem([weak] {
    if (auto self = weak.lock()) self->rightSideMenuButtonPressed();
  }));
}

void TKFriendsTableViewController::leftSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKFriendsTableViewController> weak =
      std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
  container->toggleLeft([weak] {
    if (auto self = weak.lock()) self->setupMenuBarButtonItems();
  });
}

void TKFriendsTableViewController::rightSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKFriendsTableViewController> weak =
      std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
  container->toggleRight([weak] {
    if (auto self = weak.lock()) self->setupMenuBarButtonItems();
  });
}

}  // namespace tk
