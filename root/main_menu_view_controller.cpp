#include "root/main_menu_view_controller.h"

#include "core/startup/app_delegate.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/util/hex_color.h"
#include "map/finder/side_menu_manager.h"
#include "map/map_screen/map_view_controller.h"
#include "map/places_list/locations_table_view_controller.h"
#include "members/account_menu/profile_view_controller.h"
#include "members/friends_list/friends_table_view_controller.h"
#include "platform/ui/colors.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "submission/add_location/add_locations_view_controller.h"

namespace tk {

namespace {

// The tab's own first screen, under whatever navigation holds it.
template <class Screen>
std::shared_ptr<Screen> firstScreenOf(const fm::ui::ViewControllerRef& tab) {
  auto navigation = std::dynamic_pointer_cast<fm::ui::NavigationController>(tab);
  if (!navigation || navigation->viewControllers().empty()) return nullptr;
  return std::dynamic_pointer_cast<Screen>(navigation->viewControllers().front());
}

// A new member (or nobody) finds nothing of the one before: no filter, search text or single-place
// mode in force, no finder showing them, and every tab back on its first screen, which shows
// everything again. The add-place flow starts afresh on its own when it hears the same change.
void forgetPreviousMember(fm::ui::TabBarController& tabs) {
  ZPTManager& state = ZPTManager::sharedManager();
  TKSideMenuManager::sharedLocationManager()->forgetSearch();
  TKLocationsMutableArray::coordinateToZoomTo().removeAll();
  state.setIsForSeeOnMapPin(false);
  state.setIsAlreadyFilteredMapForSeePinOnMap(false);
  state.setDetailPinForMapID(fm::Value());

  const std::vector<fm::ui::ViewControllerRef> screens = tabs.viewControllers();
  for (const auto& tab : screens) {
    if (auto navigation = std::dynamic_pointer_cast<fm::ui::NavigationController>(tab)) {
      navigation->popToRootViewController(false);
    }
  }
  for (const auto& tab : screens) {
    if (auto map = firstScreenOf<TKMapViewController>(tab); map && map->isViewLoaded()) map->refreshMarkers();
    if (auto places = firstScreenOf<TKLocationsTableViewController>(tab); places && places->isViewLoaded()) {
      places->reloadDataForTable();
    }
    if (auto members = firstScreenOf<TKFriendsTableViewController>(tab); members && members->isViewLoaded()) {
      members->reloadDataForTable();
    }
  }
}

}  // namespace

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

  std::weak_ptr<fm::ui::TabBarController> weakTabs = tabs;
  fm::ui::NotificationCenter::defaultCenter().addObserver(container, kMemberChangedNotification, nullptr,
                                                          [weakTabs](const fm::ui::Notification&) {
                                                            if (auto live = weakTabs.lock()) forgetPreviousMember(*live);
                                                          });

  manager.setMainTabMenu(container);
  return container;
}

std::shared_ptr<fm::ui::ApplicationDelegate> makeApplicationDelegate() {
  return std::make_shared<AppDelegate>([] { return TKMainMenuViewController::initMainMenuController(); });
}

}  // namespace tk
