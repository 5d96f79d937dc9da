/*
 * Runs the places tab, a plain table whose rows are the current result of TKCustomLocationSearch.
 * The rows are taken again on load, on each appearance, after a finder search and when the drawer
 * is about to close. A pull sends a places update through TKInformationsManager with this screen
 * as the reply's receiver. replyImport names the serial queue and function that import the reply,
 * and the outcome comes back as didImportInfoFromServer or fetchingLocationsFailedWithError. While
 * the list shows, the shared finder is the left drawer, and its searches reach the list through
 * the custom-search delegate. Tapping a row pushes the place detail.
 */
#include "map/places_list/locations_table_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/net/informations_manager.h"
#include "core/state/codes.h"
#include "core/state/zpt_manager.h"
#include "core/store/location_import.h"
#include "core/util/hex_color.h"
#include "core/widgets/refresh_titles.h"
#include "core/widgets/store_failure_alert.h"
#include "map/finder/side_menu_manager.h"
#include "map/place_cell/locations_cell.h"
#include "map/search_bar/tk_search_bar.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

namespace {

// These codes are handed to TKLocationsCell::changeZaCellToHaveBgFor and are not colours
// themselves.
constexpr int kEvenRowBackground = 1;  // "f0f0f0"
constexpr int kOddRowBackground = 0;   // white

}  // namespace

// Rows 0 and 2 give 1, the grey background; rows 1 and 3 give 0, white.
int rowBackgroundCodeFor(int row) { return row % 2 == 0 ? kEvenRowBackground : kOddRowBackground; }

std::shared_ptr<TKLocationsTableViewController> TKLocationsTableViewController::init() {
  auto screen = std::make_shared<TKLocationsTableViewController>();
  // The bar buttons are set here rather than in the constructor because setupMenuBarButtonItems
  // calls shared_from_this, which needs the shared pointer made just above to exist already.
  screen->setupMenuBarButtonItems();
  // For scripts: how many places the list shows (null until its view has loaded).
  std::weak_ptr<TKLocationsTableViewController> weak = screen;
  // The key captures a weak pointer, so the automation registry does not keep the list alive; once
  // the list is gone the key answers null.
  fm::automation::registerStateKey("placesListRows", [weak]() -> fm::Value {
    auto list = weak.lock();
    if (!list || !list->isViewLoaded()) return fm::Value::null();
    return static_cast<long long>(list->tableView()->numberOfRows(0));
  });
  return screen;
}

TKLocationsTableViewController::TKLocationsTableViewController()
    : TableViewController(fm::ui::TableViewStyle::Plain) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("LocationsNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("locatiiTabBarImage.png"));
}

void TKLocationsTableViewController::viewDidLoad() {
  auto table = tableView();
  table->registerCellClass<TKLocationsCell>(kCellIdentifier);
  table->setSeparatorColor(colorWithHexString("d6d6d6"));
  table->setBackgroundColor(fm::Color::white());

  auto refresh = std::make_shared<fm::ui::RefreshControl>();
  refresh->setTitle(kPullToRefreshTitle);
  std::weak_ptr<TKLocationsTableViewController> weak =
      std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
  // A weak capture avoids a cycle in which the controller owns the refresh control, the control
  // owns the closure, and the closure owns the controller.
  refresh->addAction(fm::ui::ControlEvent::ValueChanged, [weak](fm::ui::Control& sender) {
    if (auto self = weak.lock()) self->refreshView(static_cast<fm::ui::RefreshControl&>(sender));
  });
  setRefreshControl(refresh);

  locationsArray_ = TKCustomLocationSearch::searchLocations();
}

void TKLocationsTableViewController::viewWillAppear(bool) {
  auto self = std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
  auto finder = TKSideMenuManager::sharedLocationManager();
  finder->setCustomLocationsSearchDelegate(self);
  if (auto container = menuContainerViewController(*this)) {
    container->setLeft(finder);
    // The flag keeps repeated appearances from adding the same observer again. It is set only when
    // a container exists, so an appearance without one will try to observe again next time.
    if (!observingDrawer_) {
      std::weak_ptr<TKLocationsTableViewController> weak = self;
      fm::ui::NotificationCenter::defaultCenter().addObserver(
          self, fm::drawer::kStateNotification, container.get(), [weak](const fm::ui::Notification& n) {
            if (auto list = weak.lock()) list->menuChangesStateTo(n.userInfo);
          });
      observingDrawer_ = true;
    }
  }
  // The bar is made opaque only on systems at version 7.0 or later.
  if (fm::ui::systemVersion() >= 7.0) {
    if (auto navigation = navigationController()) navigation->navigationBar().setTranslucent(false);
  }
  // Places may have come while the list was off screen (the map's own periodic update appends
  // to the shared list): the rows are taken afresh so that the list shows every place known.
  reloadDataForTable();
  // Back from a place: its row no longer shows as chosen, as a phone's table screen does.
  auto table = tableView();
  if (auto chosen = table->indexPathForSelectedRow()) table->deselectRow(*chosen, false);
}

int TKLocationsTableViewController::numberOfRows(fm::ui::TableView&, int) {
  return static_cast<int>(locationsArray_.count());
}

fm::ui::TableViewCellRef TKLocationsTableViewController::cellForRow(fm::ui::TableView& table,
                                                                    fm::ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<TKLocationsCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  // Any cell that is not a TKLocationsCell leaves this row without a cell.
  if (!cell) return nullptr;
  cell->changeLabelsFor(locationsArray_.at(static_cast<std::size_t>(indexPath.row)));
  cell->changeZaCellToHaveBgFor(rowBackgroundCodeFor(indexPath.row));
  return cell;
}

fm::ui::ViewRef TKLocationsTableViewController::viewForFooter(fm::ui::TableView&, int) {
  // No empty rows drawn below the last place.
  return std::make_shared<fm::ui::View>();
}

void TKLocationsTableViewController::didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<TKLocationsCell>(table.cellForRow(indexPath));
  // A visible cell supplies its own record; for a row that is off screen, the record is read from
  // the rows list at the same index.
  fm::Value place = cell ? cell->infoDictionary() : locationsArray_.at(static_cast<std::size_t>(indexPath.row));
  auto detail = TKLocationDetailViewController::initWithNibName("TKLocationDetailViewController", place);
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

void TKLocationsTableViewController::setupMenuBarButtonItems() {
  std::weak_ptr<TKLocationsTableViewController> weak =
      std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
  // Each drawer button calls back through a weak pointer, so the navigation item does not keep the
  // screen alive.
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
  // Once the drawer has moved, the bar buttons are built again.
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

void TKLocationsTableViewController::refreshView(fm::ui::RefreshControl&) {
  updateLocations();
  // The title changes once the update has been applied, not before: it may yet fail.
}

void TKLocationsTableViewController::updateLocations() {
  auto self = std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
  // The pair's manager replies to this screen, so the results come back to the handlers below.
  RequestPair pair = TKInformationsManager::pairFor(self);
  pair.manager->updateLocations();
}

std::optional<ReplyImport> TKLocationsTableViewController::replyImport() {
  // Each reply is parsed and stored by importPlacesUpdateText on the serial queue with this label,
  // so two imports never run at the same time.
  return ReplyImport{fm::dispatch::serial(kImportQueueLabel), {}, importPlacesUpdateText};
}

void TKLocationsTableViewController::didImportInfoFromServer() {
  endRefreshingAfterUpdate(refreshControl());
  // The places update time is set to now only on success; a failure leaves the last date in place.
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Places, fm::Date::now());
  // The rows stay the ones last filtered: places the import appended to the shared list show
  // when the rows are that list itself.
  tableView()->reloadData();
}

void TKLocationsTableViewController::fetchingLocationsFailedWithError(const fm::Error& error) {
  // Storage errors end the refresh with their own alert, which depends on whether the device is
  // full. Every other error shows the server's refusal or the lost-connection title.
  if (isStoreFailure(error)) {
    endRefreshingAfterStoreFailure(refreshControl(), isStorageFull(error));
    return;
  }
  endRefreshingAfterFailure(refreshControl(), refusalOf(error), kConnectionLostAlertTitle);
}

void TKLocationsTableViewController::mustSearchInViewsFor(int searchKind) {
  // Searches of any other kind are ignored here.
  if (searchKind != SearchKind::Places) return;
  if (auto container = menuContainerViewController(*this)) {
    std::weak_ptr<TKLocationsTableViewController> weak =
        std::static_pointer_cast<TKLocationsTableViewController>(shared_from_this());
    // The drawer is toggled before the rows are re-filtered, and the bar buttons are rebuilt when
    // it has moved.
    container->toggleLeft([weak] {
      if (auto self = weak.lock()) self->setupMenuBarButtonItems();
    });
  }
  reloadDataForTable();
}

void TKLocationsTableViewController::menuChangesStateTo(const fm::Value& userInfo) {
  // Only the will-close event re-filters the rows; every other drawer state leaves them as they
  // are.
  if (userInfo[fm::drawer::kEventKey].intValue() == fm::drawer::kWillClose) reloadDataForTable();
}

void TKLocationsTableViewController::reloadDataForTable() {
  // The filter is run again before the reload, so the table always counts the new result rather
  // than the old one.
  locationsArray_ = TKCustomLocationSearch::searchLocations();
  tableView()->reloadData();
}

}  // namespace tk
