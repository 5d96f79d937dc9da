#include "root/main_menu_view_controller.h"

#include "core/startup/app_delegate.h"
#include "core/state/zpt_manager.h"
#include "core/util/hex_color.h"
#include "map/finder/side_menu_manager.h"
#include "map/map_screen/map_view_controller.h"
#include "map/places_list/locations_table_view_controller.h"
#include "members/account_menu/profile_view_controller.h"
#include "members/friends_list/friends_table_view_controller.h"
#include "platform/ui/colors.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "submission/add_location/add_locations_view_controller.h"

namespace tk {

std::shared_ptr<fm::ui::NavigationController>
TKMainMenuViewController::navigationControllerWithViewController(fm::ui::ViewControllerRef controller) {
  return std::make_shared<fm::ui::NavigationController>(std::move(controller));
}

std::shared_ptr<fm::drawer::DrawerContainer> TKMainMenuViewController::initMainMenuController() {
  ZPTManager& manager = ZPTManager::sharedManager();
  if (auto built = manager.mainTabMenu()) return std::static_pointer_cast<fm::drawer::DrawerContainer>(built);

  // The tab screens are made for the phone; the phone is the only idiom this build runs on.
  fm::ui::ViewControllerRef map = TKMapViewController::initWithNibName("TKMapViewController");
  fm::ui::ViewControllerRef places = TKLocationsTableViewController::init();
  fm::ui::ViewControllerRef addPlace =
      TKAddLocationsViewController::initWithNibName("TKAddLocationsViewController");
  fm::ui::ViewControllerRef members = TKFriendsTableViewController::init();

  auto tabs = std::make_shared<fm::ui::TabBarController>();
  if (fm::ui::systemVersion() >= 7.0) {
    tabs->tabBar().setBarStyle(fm::ui::BarStyle::Black);
    tabs->tabBar().setTintColor(colorWithHexString("38b7ae"));
    tabs->tabBar().setTranslucent(false);
  }
  tabs->setViewControllers(
      {navigationControllerWithViewController(map), navigationControllerWithViewController(places),
       navigationControllerWithViewController(addPlace), navigationControllerWithViewController(members)});

  auto accountMenu = TKProfileViewController::initWithStyle(fm::ui::TableViewStyle::Plain);
  manager.setAccountPage(accountMenu);

  auto container =
      fm::drawer::DrawerContainer::make(tabs, TKSideMenuManager::sharedLocationManager(), accountMenu);

  fm::ui::TabBarItemAppearance& titles = fm::ui::TabBarItem::appearance();
  titles.normalTitleColor = fm::ui::colors::lightGray();
  titles.selectedTitleColor = fm::ui::colors::white();

  manager.setMainTabMenu(container);
  return container;
}

std::shared_ptr<fm::ui::ApplicationDelegate> makeApplicationDelegate() {
  return std::make_shared<AppDelegate>([] { return TKMainMenuViewController::initMainMenuController(); });
}

}  // namespace tk
