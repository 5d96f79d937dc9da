#pragma once

// The places list tab: the second tab of the root, made once at start-up inside a navigation
// controller. It lists the known places that pass the place finder's types and search text,
// refreshes them from the server when pulled, and opens a tapped place. While it shows, the
// shared place finder is the left drawer and tells the list of its searches.

#include <memory>
#include <optional>
#include <string>

#include "core/net/informations_manager_delegate.h"
#include "map/finder/location_finder_view_controller.h"
#include "map/markers/tk_custom_location_search.h"
#include "platform/ui/table_view.h"

namespace tk {

class TKLocationsTableViewController : public fm::ui::TableViewController,
                                       public TKInformationsManagerDelegate,
                                       public TKLocationFinderCustomSearchDelegate {
 public:
  static constexpr const char* kCellIdentifier = "LocationsCellIdentifier";
  static constexpr double kRowHeight = 80;
  // The serial queue a places reply is imported on.
  static constexpr const char* kImportQueueLabel = "com.trelvik.friendsFetcher";

  // The drawer bar buttons, title view, title and tab image are set here.
  static std::shared_ptr<TKLocationsTableViewController> init();
  TKLocationsTableViewController();

  std::string kind() const override { return "TKLocationsTableViewController"; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // The table: one section of 80-point place rows over alternating backgrounds.
  int numberOfRows(fm::ui::TableView&, int section) override;
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  std::optional<double> heightForRow(fm::ui::TableView&, fm::ui::IndexPath) override { return kRowHeight; }
  fm::ui::ViewRef viewForFooter(fm::ui::TableView&, int section) override;
  void didSelectRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;

  void setupMenuBarButtonItems();
  void leftSideMenuButtonPressed();
  void rightSideMenuButtonPressed();

  // The pull: a places update, and its time as the control's title once applied. The reply is
  // parsed and stored on the import queue; the main queue hears that the places were taken, or
  // the failure (which a reply without the places list is too).
  void refreshView(fm::ui::RefreshControl& control);
  void updateLocations();
  std::optional<ReplyImport> replyImport() override;
  void didImportInfoFromServer() override;
  void fetchingLocationsFailedWithError(const fm::Error& error) override;

  // The place finder's search button: kind 1 (places) closes the drawer and lists the matches.
  void mustSearchInViewsFor(int searchKind) override;
  // The drawer container's notification: a drawer about to close lists the matches again.
  void menuChangesStateTo(const fm::Value& userInfo);
  void reloadDataForTable();

  // The rows: the filter's result, which is the shared places list itself when nothing filters.
  const SearchResult& locationsArray() const { return locationsArray_; }

 private:
  SearchResult locationsArray_;
  bool observingDrawer_ = false;
};

// The background code of a row (TKLocationsCell::changeZaCellToHaveBgFor): "f0f0f0" on even
// rows, white on odd ones.
int rowBackgroundCodeFor(int row);

}  // namespace tk
