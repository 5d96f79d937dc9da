#include "map/places_list/locations_table_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

std::shared_ptr<TKLocationsTableViewController> TKLocationsTableViewController::init() {
  auto screen = std::make_shared<TKLocationsTableViewController>();
  screen->setupMenuBarButtonItems();
  return screen;
}

TKLocationsTableViewController::TKLocationsTableViewController()
    : TableViewController(fm::ui::TableViewStyle::Plain) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("LocationsNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("locatiiTabBarImage.png"));
}

void TKLocationsTableViewController::setupMenuBarButtonItems() {
  std::weak_ptr<TKLocationsTableViewController> weak =
      std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
  navigationItem().setLeftBarButtonItem(leftMenuBarButtonItem([weak] {
    if (auto self = weak.lock()) self->leftSideMenuButtonPressed();
  }));
  navigationItem().setRightBarButtonItem(rightMenuBarButtonItem([weak] {
    if (auto self = weak.lock()) self->rightSideMenuButtonPressed();
  }));
}

void TKLocationsTableViewController::leftSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKLocationsTableViewController> weak =
      std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
  container->toggleLeft([weak] {
    if (auto self = weak.lock()) self->setupMenuBarButtonItems();
  });
}

void TKLocationsTableViewController::rightSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKLocationsTableViewController> weak =
      std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
  container->toggleRight([weak] {
    if (auto self = weak.lock()) self->setupMenuBarButtonItems();
  });
}

}  // namespace tk
