/*
 * Drives the account menu's table. initWithStyle makes the controller shared, then builds the
 * sign-out footer and registers two automation state keys; viewDidLoad styles the table and adds
 * the profile header. Cell titles come from the string table keys ProfileLabel0 to ProfileLabel4.
 * isRowOff is checked three times for each row: cellForRow greys it, willSelectRow refuses it and
 * didSelectRow ignores it. An accepted row opens pageForRow's page through presentAccountPage.
 * logoutUser resets ZPTManager's sign-in state, redraws through showWhoIsSignedIn and ends by
 * presenting the sign-in screen.
 */
#include "members/account_menu/profile_view_controller.h"

#include "core/startup/app_delegate.h"
#include "core/state/codes.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_core_data.h"
#include "core/util/hex_color.h"
#include "members/drawer_cell/side_menu_table_cell.h"
#include "members/account_area/account_area.h"
#include "members/account_menu/signed_in_state.h"
#include "members/friend_detail/friend_detail_view_controller.h"
#include "members/info_pages/about_page_view_controller.h"
#include "members/info_pages/notification_view_controller.h"
#include "members/info_pages/terms_of_conditions_view_controller.h"
#include "members/login/sign_in_support.h"
#include "members/notifications/notifications_table_view_controller.h"
#include "platform/automation/registry.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"

namespace tk {

namespace {

constexpr const char* kSeparatorHex = "063642";
constexpr const char* kBackgroundHex = "01161b";

// What a script checks of the account area: the rows the notifications list shows (null while
// none is open) and the header's greeting.
void registerAccountStateKeys(const std::weak_ptr<TKProfileViewController>& menu) {
  // The key reports null when no notifications list exists or its view is not loaded, and
  // otherwise its row count. Both keys are registered again on each initWithStyle call.
  fm::automation::registerStateKey("notificationsRows", [] {
    auto list = TKNotificationsTableViewController::current();
    if (!list || !list->isViewLoaded()) return fm::Value::null();
    return fm::Value(static_cast<long long>(list->notificationsArray().count()));
  });
  // The menu is captured weakly, so the registry never keeps it alive. The key gives null once the
  // menu is gone, or before viewDidLoad has made the header.
  fm::automation::registerStateKey("accountGreeting", [menu] {
    auto m = menu.lock();
    if (!m || !m->userAccountView()) return fm::Value::null();
    return fm::Value(m->userAccountView()->userWelcomeMessage()->text());
  });
}

}  // namespace

std::shared_ptr<TKProfileViewController> TKProfileViewController::initWithStyle(fm::ui::TableViewStyle style) {
  auto menu = std::make_shared<TKProfileViewController>(style);
  // setUpFooterView takes shared_from_this, so it can only run after make_shared.
  menu->setUpFooterView();
  registerAccountStateKeys(menu);
  return menu;
}

TKProfileViewController::TKProfileViewController(fm::ui::TableViewStyle style) : TableViewController(style) {}

void TKProfileViewController::viewDidLoad() {
  auto table = tableView();
  table->registerCellClass<TKSideMenuTableCell>(kCellIdentifier);
  table->setSeparatorColor(colorWithHexString(kSeparatorHex));
  table->setBackgroundColor(colorWithHexString(kBackgroundHex));
  table->setFrame(fm::ui::Screen::main().bounds());
  // From 7.0 on, a zero inset runs the separators edge to edge.
  if (fm::ui::systemVersion() >= 7.0) table->setSeparatorInset({0, 0, 0, 0});

  // The header exists only from viewDidLoad on; until then userAccountView_ is null, which
  // redrawTexts checks.
  userAccountView_ = std::make_shared<TKMyAccountSideMenuProfileView>();
  table->setTableHeaderView(userAccountView_);
}

void TKProfileViewController::setUpFooterView() {
  auto image = fm::ui::Image::named(kLogoutImage);
  // A missing image gives a 0 x 0 button and footer.
  const double width = image ? image->width() : 0;
  const double height = image ? image->height() : 0;
  auto button = std::make_shared<fm::ui::Button>(fm::ui::Rect{10, 0, width, height});
  button->setImage(image);
  std::weak_ptr<TKProfileViewController> weak =
      std::static_pointer_cast<TKProfileViewController>(shared_from_this());
  button->addAction(fm::ui::ControlEvent::TouchUpInside, [weak](fm::ui::Control&) {
    if (auto menu = weak.lock()) menu->logoutUser();
  });
  auto footer = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, width, height});
  footer->addSubview(button);
  tableView()->setTableFooterView(footer);
}

void TKProfileViewController::redrawTexts() {
  // Before the view loads there is nothing to redraw. The header draws itself when viewDidLoad
  // creates it.
  if (!isViewLoaded()) return;
  tableView()->reloadData();
  if (userAccountView_) userAccountView_->redrawTexts();
}

fm::ui::TableViewCellRef TKProfileViewController::cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  auto row = std::dynamic_pointer_cast<TKSideMenuTableCell>(cell);
  if (!row) return cell;
  // For example, row 3 reads the key "ProfileLabel3".
  row->cellTitle()->setText(fm::ui::localizedString("ProfileLabel" + std::to_string(indexPath.row)));
  // Only row 1 gets a badge. setNotificationsView replaces any badge the cell already carries.
  if (indexPath.row == kNotificationsRow) {
    row->setNotificationsView();
    row->notification()->addNumberOfNotifications(kBadgeCount);
  }
  // Set both ways every time: a reused cell may come from a row that was off.
  const bool off = isRowOff(indexPath.row, ZPTManager::sharedManager().isJustVisiting());
  row->cellTitle()->setEnabled(!off);
  row->setUserInteractionEnabled(!off);
  return cell;
}

fm::ui::ViewRef TKProfileViewController::viewForFooter(fm::ui::TableView&, int) {
  // A blank view fills each section footer, whose height is the header's 15 points.
  return std::make_shared<fm::ui::View>();
}

// Row 0 sets isFromRightSideMenu, then builds the member's own detail page from the signed-in
// record. Any row outside 0 to 4 gives nullptr, which didSelectRow ignores.
fm::ui::ViewControllerRef TKProfileViewController::pageForRow(int row) {
  ZPTManager& manager = ZPTManager::sharedManager();
  switch (row) {
    case 0:
      manager.setIsFromRightSideMenu(true);
      return TKFriendDetailViewController::initWithNibName("TKFriendDetailViewController", manager.infoUser().last());
    case 1:
      return TKNotificationsTableViewController::init();
    case 2:
      return TKNotificationViewController::initWithNibName("TKNotificationViewController");
    case 3:
      return TKTermsOfConditionsViewController::initWithNibName("TKTermsOfConditionsViewController");
    case 4:
      return TKAboutPageViewController::initWithNibName("TKAboutPageViewController");
    default:
      return nullptr;
  }
}

std::optional<fm::ui::IndexPath> TKProfileViewController::willSelectRow(fm::ui::TableView&,
                                                                        fm::ui::IndexPath indexPath) {
  if (isRowOff(indexPath.row, ZPTManager::sharedManager().isJustVisiting())) return std::nullopt;
  return indexPath;
}

void TKProfileViewController::didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) {
  // The row never stays highlighted, whether it opens its page or not.
  table.deselectRow(indexPath, false);
  // A row that is off ignores touches; this also keeps code that selects rows from opening it.
  if (isRowOff(indexPath.row, ZPTManager::sharedManager().isJustVisiting())) return;
  auto page = pageForRow(indexPath.row);
  if (!page) return;
  presentAccountPage(*this, page);
}

void TKProfileViewController::logoutUser() {
  ZPTManager& manager = ZPTManager::sharedManager();
  manager.changeIsJustVisitingTo(false);
  // Once the stored notifications are emptied, the notifications' update date goes back to this
  // fixed early date.
  const fm::Date everything = fm::calendar::dateFrom(1, 1, 2010);
  // The app delegate, if there is one, learns of the sign-out before the stores and the state are
  // cleared.
  if (auto app = AppDelegate::shared()) app->userLoggedOut();
  TKCoreData::emptyCoreDataFromNotifications();
  manager.changeUpdateDateFor(UpdateKind::Notifications, everything);
  // Setting the flag true is the opposite of what returnToAccountMenu does.
  manager.setIsTimeToCloseRightMenuViewController(true);
  manager.changeLoginStatusTo(LoginStatus::SignedOut);
  // The next member to sign in on this phone must not find the previous one's record.
  manager.changeLogedInUserInfoTo(fm::Value());
  // This runs after the status and the record are cleared, so the menu (reached through
  // accountPage) and the tabs show the signed-out state.
  showWhoIsSignedIn();

  fm::log::line("Utilizatorul a iesit din cont.");
  // The sign-in screen comes last and is presented from this menu.
  presentSignInScreen(*this);
}

}  // namespace tk
