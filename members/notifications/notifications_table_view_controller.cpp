#include "members/notifications/notifications_table_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/net/informations_manager.h"
#include "core/net/request_type.h"
#include "core/net/server_reply.h"
#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_core_data.h"
#include "core/widgets/refresh_titles.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "members/account_area/account_area.h"
#include "members/notifications/notifications_table_view_cell.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"

namespace tk {

namespace {

constexpr const char* kFetcherLabel = "com.trelvik.notificationsFetcher";
constexpr const char* kPlaceDetailNib = "TKLocationDetailViewController";

std::weak_ptr<TKNotificationsTableViewController>& lastMade() {
  static std::weak_ptr<TKNotificationsTableViewController> list;
  return list;
}

}  // namespace

std::shared_ptr<TKNotificationsTableViewController> TKNotificationsTableViewController::init() {
  auto screen = std::make_shared<TKNotificationsTableViewController>();
  std::weak_ptr<TKNotificationsTableViewController> weak = screen;
  screen->navigationItem().setLeftBarButtonItems({backArrowBarButtonItem([weak] {
    if (auto self = weak.lock()) self->backButtonPressed();
  })});
  lastMade() = screen;
  return screen;
}

TKNotificationsTableViewController::TKNotificationsTableViewController()
    : TableViewController(fm::ui::TableViewStyle::Plain) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("FriendsNavBarTitle"));
}

std::shared_ptr<TKNotificationsTableViewController> TKNotificationsTableViewController::current() {
  return lastMade().lock();
}

std::shared_ptr<TKNotificationsTableViewController> TKNotificationsTableViewController::self() {
  return std::static_pointer_cast<TKNotificationsTableViewController>(shared_from_this());
}

void TKNotificationsTableViewController::viewDidLoad() {
  auto table = tableView();
  table->registerCellClass<TKNotificationsTableViewCell>(kCellIdentifier);
  table->setBackgroundColor(fm::ui::colors::white());
  table->setSeparatorStyle(fm::ui::SeparatorStyle::None);

  auto refresh = std::make_shared<fm::ui::RefreshControl>();
  refresh->setTitle(kPullToRefreshTitle);
  std::weak_ptr<TKNotificationsTableViewController> weak = self();
  refresh->addAction(fm::ui::ControlEvent::ValueChanged, [weak](fm::ui::Control&) {
    if (auto screen = weak.lock()) screen->refreshView();
  });
  setRefreshControl(refresh);

  updateNotifications();
}

void TKNotificationsTableViewController::viewWillAppear(bool) { showOpaqueNavigationBar(*this); }

void TKNotificationsTableViewController::viewWillDisappear(bool) { hideNavigationBar(*this); }

void TKNotificationsTableViewController::updateNotifications() {
  fm::log::line("ia locatii de pe NET");
  TKInformationsManager::pairFor(self()).manager->customRequest(RequestType::Notifications);
}

void TKNotificationsTableViewController::refreshView() {
  // The title changes once the notifications have come, not before: the pull may yet fail.
  TKInformationsManager::pairFor(self()).manager->customRequest(RequestType::Notifications);
}

void TKNotificationsTableViewController::didReceiveInfoFromServer(const ServerReply& reply) {
  const fm::Value notifications = reply["notifications"];
  // Only a reply that carries the notifications is an update: a refusal, or a reply of another
  // shape, leaves the store and the date as they were, so the next request asks from the same
  // day again.
  if (!notifications.isList()) {
    const std::string theirs(reply["errormessage"].text());
    requestFailed(refusalMessage(reply, "the reply carries no notifications"), theirs);
    return;
  }
  auto screen = self();
  fm::dispatch::async(fm::dispatch::serial(kFetcherLabel), [screen, notifications] {
    for (std::size_t i = 0; i < notifications.count(); ++i) TKCoreData::updateNotifications(notifications.at(i));
    fm::dispatch::async(fm::dispatch::main(), [screen] {
      endRefreshingAfterUpdate(screen->refreshControl());
      screen->bringNotificationsFromCoreData();
    });
  });
}

void TKNotificationsTableViewController::fetchingLocationsFailedWithError(const fm::Error& error) {
  requestFailed(error.description(), std::nullopt);
}

// A failed request changes nothing but the pull waiting for it, which ends, so the next pull
// goes out. Every request of this screen is one the member asked for (by opening it or by a
// pull), so the member is told why nothing came.
void TKNotificationsTableViewController::requestFailed(const std::string& reason,
                                                       const std::optional<std::string>& refusal) {
  fm::log::line("error " + reason);
  if (auto refresh = refreshControl()) refresh->endRefreshing();
  showUpdateFailure(refusal, kConnectionLostAlertTitle);
  // What an earlier update stored is still the member's: a list opened without a network shows
  // it rather than a blank page.
  readBackFromCoreData(false);
}

void TKNotificationsTableViewController::bringNotificationsFromCoreData() { readBackFromCoreData(true); }

void TKNotificationsTableViewController::readBackFromCoreData(bool afterUpdate) {
  auto screen = self();
  fm::dispatch::async(fm::dispatch::serial(kFetcherLabel), [screen, afterUpdate] {
    fm::Value list = TKCoreData::bringNotifications();
    // The table reads the list on the main queue only: it is replaced there.
    fm::dispatch::async(fm::dispatch::main(),
                        [screen, list, afterUpdate] { screen->showNotifications(list, afterUpdate); });
  });
}

void TKNotificationsTableViewController::showNotifications(fm::Value list, bool afterUpdate) {
  // Only an update moves the date: after a failure the next request asks from the same day. Nor
  // does a failure say that there are no notifications: nobody knows.
  if (afterUpdate)
    ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Notifications, fm::Date::now());
  notificationsArray_ = list.isList() ? list : fm::Value::newList();
  if (afterUpdate || notificationsArray_.count() > 0) showEmptyState(notificationsArray_.count() == 0);
  tableView()->reloadData();
}

// One label at most, and none once notifications have come: a later pull that brings some would
// otherwise show the message over the rows.
void TKNotificationsTableViewController::showEmptyState(bool empty) {
  auto table = tableView();
  if (!empty) {
    if (emptyStateLabel_) emptyStateLabel_->removeFromSuperview();
    emptyStateLabel_.reset();
    table->setBackgroundView(nullptr);
    return;
  }
  table->setBackgroundView(std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("loginBg.png")));
  if (emptyStateLabel_) return;
  const fm::ui::Rect screen = fm::ui::Screen::main().bounds();
  emptyStateLabel_ = std::make_shared<fm::ui::Label>(fm::ui::Rect{10, 0, screen.width() - 20, screen.height()});
  emptyStateLabel_->setNumberOfLines(2);
  emptyStateLabel_->setTextColor(fm::ui::colors::white());
  emptyStateLabel_->setFont(fm::ui::Font("Arial", 16));
  emptyStateLabel_->setText(kEmptyStateText);
  table->addSubview(emptyStateLabel_);
}

void TKNotificationsTableViewController::reloadDataForTable() { tableView()->reloadData(); }

void TKNotificationsTableViewController::backButtonPressed() {
  ZPTManager& manager = ZPTManager::sharedManager();
  manager.setIsFromRightSideMenu(false);
  returnToAccountMenu(*this);
}

int TKNotificationsTableViewController::numberOfRows(fm::ui::TableView&, int) {
  return static_cast<int>(notificationsArray_.count());
}

fm::ui::TableViewCellRef TKNotificationsTableViewController::cellForRow(fm::ui::TableView& table,
                                                                        fm::ui::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  if (auto row = std::dynamic_pointer_cast<TKNotificationsTableViewCell>(cell)) {
    row->changeZaCellToHaveBgFor(indexPath.row % 2 == 0 ? 1 : 0);
    row->changeLabelsFor(notificationsArray_.at(static_cast<std::size_t>(indexPath.row)));
  }
  return cell;
}

fm::ui::ViewRef TKNotificationsTableViewController::viewForFooter(fm::ui::TableView&, int) {
  return std::make_shared<fm::ui::View>();
}

void TKNotificationsTableViewController::didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) {
  auto row = std::dynamic_pointer_cast<TKNotificationsTableViewCell>(table.cellForRow(indexPath));
  if (!row || row->locationID() == 0) return;
  const long long id = row->locationID();
  std::weak_ptr<TKNotificationsTableViewController> weak = self();
  fm::dispatch::async(fm::dispatch::global(), [weak, id] {
    fm::Value kept;
    for (const fm::Value& place : TKLocationsMutableArray::locationsArray().snapshot())
      if (place["id"].intValue() == id) kept = place;
    fm::dispatch::async(fm::dispatch::main(), [weak, kept] {
      auto screen = weak.lock();
      if (!screen || kept.isAbsent()) return;
      // Set before the detail is made: it chooses its bar buttons as it is made, and in the
      // account area it offers no drawer button.
      ZPTManager::sharedManager().setIsFromRightSideMenu(true);
      auto detail = TKLocationDetailViewController::initWithNibName(kPlaceDetailNib, kept);
      if (auto navigation = screen->navigationController()) navigation->pushViewController(detail, true);
    });
  });
}

}  // namespace tk
