#pragma once

// The members tab: the fourth tab of the root, made once at start-up inside a navigation
// controller. It lists the known members, asks the server for changed members when the last
// members update is six or more whole hours old and whenever it is pulled, narrows the list by
// name through the member finder (its left drawer while it shows) and opens a tapped member.

#include <memory>
#include <optional>
#include <string>

#include "core/net/informations_manager_delegate.h"
#include "map/markers/tk_custom_location_search.h"
#include "members/friends_list/friend_finder_view_controller.h"
#include "platform/ui/table_view.h"

namespace tk {

class TKFriendsTableViewController : public fm::ui::TableViewController,
                                     public TKInformationsManagerDelegate,
                                     public TKFriendsFinderCustomSearchDelegate {
 public:
  static constexpr const char* kCellIdentifier = "FriendsCellIdentifier";
  static constexpr double kRowHeight = 80;
  // The serial queue a members reply is imported on.
  static constexpr const char* kImportQueueLabel = "com.trelvik.friendsFetcher";
  // How old, in whole hours, the last members update must be before the tab asks by itself.
  static constexpr long long kUpdateAfterHours = 6;

  // The drawer bar buttons, title view, title and tab image are set here.
  static std::shared_ptr<TKFriendsTableViewController> init();
  TKFriendsTableViewController();

  std::string kind() const override { return "TKFriendsTableViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int numberOfRows(fm::ui::TableView&, int section) override;
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForRow(fm::ui::TableView&, fm::ui::IndexPath) override { return kRowHeight; }
  fm::ui::ViewRef viewForFooter(fm::ui::TableView&, int section) override;
  void didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;

  void setupMenuBarButtonItems();
  void leftSideMenuButtonPressed();
  void rightSideMenuButtonPressed();

  // The pull: a members update, and its time as the control's title once applied. The reply is
  // parsed and stored on the import queue; the main queue hears that the members were taken,
  // or the failure (which a reply without the members list is too).
  void refreshView(fm::ui::RefreshControl& control);
  void updateFriends();
  std::optional<ReplyImport> replyImport() override;
  void didImportInfoFromServer() override;
  void fetchingLocationsFailedWithError(const fm::Error& error) override;

  // The member finder's search button: kind 0 (members) closes the drawer and lists the matches.
  void mustSearchInViewsFor(int searchKind) override;
  void reloadDataForTable();

  const SearchResult& friendsArray() const { return friendsArray_; }
  // The member finder installed at the last appearance.
  const std::shared_ptr<TKFriendFinderViewController>& friendFinder() const { return finder_; }

 private:
  void checkForAutomaticUpdate();

  SearchResult friendsArray_;
  std::shared_ptr<TKFriendFinderViewController> finder_;
};

// Whether the members tab asks for an update by itself: only once the lists are synchronised,
// and only when the last update is six or more whole hours before `now`.
bool friendsUpdateIsDue(int appStatus, fm::Date lastUpdate, fm::Date now);

}  // namespace tk
