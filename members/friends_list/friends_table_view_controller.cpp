/*
 * Runs the members tab. Rows come from friendsArray_, which starts as the whole known members list
 * and is replaced by the finder's search results; each row is a TKFriendsCell. An update is
 * requested through the informations manager on a pull, or when viewWillAppear finds the last
 * members update due. The reply is imported on a serial queue, and success or failure comes back
 * here to record the update date, end the pull control and reload the table. On each appearance a
 * new finder is made and installed as the left drawer, with this controller as its search
 * delegate.
 */
#include "members/friends_list/friends_table_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/net/informations_manager.h"
#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/location_import.h"
#include "core/store/tk_core_data.h"
#include "core/util/hex_color.h"
#include "core/widgets/refresh_titles.h"
#include "core/widgets/store_failure_alert.h"
#include "map/search_bar/tk_search_bar.h"
#include "members/friend_detail/friend_detail_view_controller.h"
#include "members/friends_list/friends_cell.h"
#include "platform/automation/registry.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

namespace {

// Codes for TKFriendsCell::changeZaCellToHaveBgFor.
constexpr int kEvenRowBackground = 1;  // "f0f0f0"
constexpr int kOddRowBackground = 0;   // white

}  // namespace

bool friendsUpdateIsDue(int appStatus, fm::Date lastUpdate, fm::Date now) {
  if (appStatus != AppStatus::Synchronised) return false;
  // Whole hours, truncated toward zero.
  const auto hours = static_cast<long long>((now.seconds - lastUpdate.seconds) / 3600.0);
  return hours >= TKFriendsTableViewController::kUpdateAfterHours;
}

std::shared_ptr<TKFriendsTableViewController> TKFriendsTableViewController::init() {
  auto screen = std::make_shared<TKFriendsTableViewController>();
  // This runs after make_shared rather than in the constructor, because the button closures need
  // shared_from_this.
  screen->setupMenuBarButtonItems();
  // For scripts: how many members the list shows (null until its view has loaded).
  std::weak_ptr<TKFriendsTableViewController> weak = screen;
  // The closure holds the screen weakly, so the registry never keeps it alive; it reports the rows
  // of section 0 only.
  fm::automation::registerStateKey("membersListRows", [weak]() -> fm::Value {
    auto list = weak.lock();
    if (!list || !list->isViewLoaded()) return fm::Value::null();
    return static_cast<long long>(list->tableView()->numberOfRows(0));
  });
  return screen;
}

TKFriendsTableViewController::TKFriendsTableViewController()
    : TableViewController(fm::ui::TableViewStyle::Plain),
      friendsArray_(SearchResult::itself(TKLocationsMutableArray::friendsArray())) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("FriendsNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("prieteniTabBarImage.png"));
}

void TKFriendsTableViewController::viewDidLoad() {
  auto table = tableView();
  table->registerCellClass<TKFriendsCell>(kCellIdentifier);
  table->setSeparatorColor(colorWithHexString("d6d6d6"));
  table->setBackgroundColor(fm::Color::white());

  auto refresh = std::make_shared<fm::ui::RefreshControl>();
  refresh->setTitle(kPullToRefreshTitle);
  // A weak capture avoids the cycle controller, refresh control, closure, controller.
  std::weak_ptr<TKFriendsTableViewController> weak =
      std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
  refresh->addAction(fm::ui::ControlEvent::ValueChanged, [weak](fm::ui::Control& sender) {
    if (auto self = weak.lock()) self->refreshView(static_cast<fm::ui::RefreshControl&>(sender));
  });
  setRefreshControl(refresh);

  // Each view load resets the rows to the whole members list, dropping any earlier search.
  friendsArray_ = SearchResult::itself(TKLocationsMutableArray::friendsArray());
}

void TKFriendsTableViewController::viewWillAppear(bool) {
  auto self = std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
  // A fresh finder replaces the one from the previous appearance in the drawer.
  finder_ = std::make_shared<TKFriendFinderViewController>();
  finder_->setCustomFriendsSearchDelegate(self);
  if (auto container = menuContainerViewController(*this)) container->setLeft(finder_);
  if (fm::ui::systemVersion() >= 7.0) {
    if (auto navigation = navigationController()) navigation->navigationBar().setTranslucent(false);
  }
  auto table = tableView();
  // Deselecting clears the highlight left on a row when coming back from a member's detail.
  if (auto chosen = table->indexPathForSelectedRow()) table->deselectRow(*chosen, false);
  checkForAutomaticUpdate();
}

void TKFriendsTableViewController::checkForAutomaticUpdate() {
  const ZPTManager& state = ZPTManager::sharedManager();
  if (friendsUpdateIsDue(state.appStatus(), state.friendsUpdate(), fm::Date::now())) updateFriends();
}

int TKFriendsTableViewController::numberOfRows(fm::ui::TableView&, int) {
  return static_cast<int>(friendsArray_.count());
}

fm::ui::TableViewCellRef TKFriendsTableViewController::cellForRow(fm::ui::TableView& table,
                                                                  fm::ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<TKFriendsCell>(table.dequeueReusableCell(kCellIdentifier, indexPath));
  // A dequeued cell of another class yields no cell instead of a wrongly filled one.
  if (!cell) return nullptr;
  cell->changeLabelsFor(friendsArray_.at(static_cast<std::size_t>(indexPath.row)));
  // Row 0 gets code 1 ("f0f0f0") and row 1 gets code 0 (white), alternating down the list.
  cell->changeZaCellToHaveBgFor(indexPath.row % 2 == 0 ? kEvenRowBackground : kOddRowBackground);
  return cell;
}

fm::ui::ViewRef TKFriendsTableViewController::viewForFooter(fm::ui::TableView&, int) {
  // No empty rows drawn below the last member.
  return std::make_shared<fm::ui::View>();
}

void TKFriendsTableViewController::didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<TKFriendsCell>(table.cellForRow(indexPath));
  // The record the visible cell keeps is preferred; when the table gives no cell for that row, the
  // record is read from the rows array.
  fm::Value member = cell ? cell->infoDictionary() : friendsArray_.at(static_cast<std::size_t>(indexPath.row));
  auto detail = TKFriendDetailViewController::initWithNibName("TKFriendDetailViewController", member);
  if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}

void TKFriendsTableViewController::setupMenuBarButtonItems() {
  std::weak_ptr<TKFriendsTableViewController> weak =
      std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
  // The bar buttons hold the controller weakly, so the navigation item does not keep it alive.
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
  // After each toggle the bar buttons are rebuilt through setupMenuBarButtonItems.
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

void TKFriendsTableViewController::refreshView(fm::ui::RefreshControl&) {
  updateFriends();
  // The title changes once the update has been applied, not before: it may yet fail.
}

void TKFriendsTableViewController::updateFriends() {
  auto self = std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
  // The manager is paired with this controller as its delegate; the reply later comes back through
  // replyImport, then didImportInfoFromServer or fetchingLocationsFailedWithError.
  RequestPair pair = TKInformationsManager::pairFor(self);
  pair.manager->updateFriends();
}

std::optional<ReplyImport> TKFriendsTableViewController::replyImport() {
  // importMembersUpdate runs on the serial queue named by kImportQueueLabel, so members imports do
  // not overlap one another.
  return ReplyImport{fm::dispatch::serial(kImportQueueLabel), importMembersUpdate};
}

void TKFriendsTableViewController::didImportInfoFromServer() {
  // Recording the time here restarts the six-hour wait that checkForAutomaticUpdate measures.
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Members, fm::Date::now());
  endRefreshingAfterUpdate(refreshControl());
  // The rows stay the ones last searched: members the import appended show only when the rows
  // are the members list itself.
  tableView()->reloadData();
}

void TKFriendsTableViewController::fetchingLocationsFailedWithError(const fm::Error& error) {
  // Store failures end the pull with their own message, which tells whether storage is full; every
  // other error is shown as a connection problem with the server's refusal.
  if (isStoreFailure(error)) {
    endRefreshingAfterStoreFailure(refreshControl(), isStorageFull(error));
    return;
  }
  endRefreshingAfterFailure(refreshControl(), refusalOf(error), kConnectionAlertTitle);
}

void TKFriendsTableViewController::mustSearchInViewsFor(int searchKind) {
  // Kinds other than members are ignored, leaving the drawer and rows as they are.
  if (searchKind != SearchKind::Members) return;
  if (auto container = menuContainerViewController(*this)) {
    std::weak_ptr<TKFriendsTableViewController> weak =
        std::static_pointer_cast<TKFriendsTableViewController>(shared_from_this());
    container->toggleLeft([weak] {
      if (auto self = weak.lock()) self->setupMenuBarButtonItems();
    });
  }
  // The rows are reloaded even when no drawer container is found.
  reloadDataForTable();
}

void TKFriendsTableViewController::reloadDataForTable() {
  // The search result replaces the rows until the next view load or search.
  friendsArray_ = TKCustomLocationSearch::searchFriends();
  tableView()->reloadData();
}

}  // namespace tk
