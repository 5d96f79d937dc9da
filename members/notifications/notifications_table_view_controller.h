#pragma once

// The signed-in member's notifications: opened anew from the account menu's second row inside a
// navigation controller of its own. Each opening and each pull asks the server (request 13),
// stores what is not stored yet, then shows the store's notifications, newest first. A tap opens
// the notification's place.

#include <memory>
#include <optional>
#include <string>

#include "core/net/informations_manager_delegate.h"
#include "platform/foundation/value.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace tk {

class TKNotificationsTableViewController : public fm::ui::TableViewController,
                                           public TKInformationsManagerDelegate {
 public:
  static constexpr const char* kCellIdentifier = "FriendsCellIdentifier";
  static constexpr double kRowHeight = 80;
  static constexpr const char* kEmptyStateText = "Momentan nu aveți nici o notificare. Reveniți mai târziu.";

  // init: the title view, the title and the back arrow.
  static std::shared_ptr<TKNotificationsTableViewController> init();
  TKNotificationsTableViewController();

  std::string kind() const override { return "TKNotificationsTableViewController"; }

  // The list the table shows, as read back from the store.
  const fm::Value& notificationsArray() const { return notificationsArray_; }
  // The empty-state label, while it shows.
  const std::shared_ptr<fm::ui::Label>& emptyStateLabel() const { return emptyStateLabel_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void updateNotifications();
  void refreshView();
  void bringNotificationsFromCoreData();
  void reloadDataForTable();
  void backButtonPressed();

  void didReceiveInfoFromServer(const ServerReply& reply) override;
  void fetchingLocationsFailedWithError(const fm::Error& error) override;

  int numberOfRows(fm::ui::TableView&, int section) override;
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForRow(fm::ui::TableView&, fm::ui::IndexPath) override { return kRowHeight; }
  fm::ui::ViewRef viewForFooter(fm::ui::TableView&, int section) override;
  void didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;

  // The list made last, while it lives (the host's state reads it).
  static std::shared_ptr<TKNotificationsTableViewController> current();

 private:
  void requestFailed(const std::string& reason, const std::optional<std::string>& refusal);
  // Reads the stored notifications back and shows them; `afterUpdate`: an update has just been
  // stored (rather than a request having failed).
  void readBackFromCoreData(bool afterUpdate);
  void showNotifications(fm::Value list, bool afterUpdate);
  void showEmptyState(bool empty);
  std::shared_ptr<TKNotificationsTableViewController> self();

  fm::Value notificationsArray_ = fm::Value::newList();
  std::shared_ptr<fm::ui::Label> emptyStateLabel_;
};

}  // namespace tk
