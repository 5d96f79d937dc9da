#pragma once

// The place finder: the left drawer's panel while the map or the places list shows. A search
// bar over the eighteen place types. Ticking rows writes the shared selection of types in
// place; "Caută" in the bar writes the shared search text, and the finder tells its search
// delegate. The finder filters nothing itself: the map and the places list read what it wrote
// at their next refresh.

#include <memory>
#include <string>
#include <vector>

#include "map/search_bar/tk_search_bar.h"
#include "platform/ui/table_view.h"

namespace tk {

// The screen that installed the place finder (the map or the places list): told that a search
// was asked for. The place finder always sends SearchKind::Places.
class TKLocationFinderCustomSearchDelegate {
 public:
  virtual ~TKLocationFinderCustomSearchDelegate() = default;
  virtual void mustSearchInViewsFor(int searchKind) = 0;
};

class TKLocationFinderViewController : public fm::ui::TableViewController, public TKSearchBarDelegate {
 public:
  static constexpr const char* kCellIdentifier = "LocationsFinderCellIdentifier";
  static constexpr int kNumberOfRows = 18;

  // initWithStyle: use TKSideMenuManager::sharedLocationManager() for the one finder.
  explicit TKLocationFinderViewController(fm::ui::TableViewStyle style);

  std::string kind() const override { return "TKLocationFinderViewController"; }

  // The type names of the rows, row 0 first; row n selects the name at n.
  const std::vector<std::string>& locationsType() const { return locationsType_; }
  // The table's section header; made when the view loads.
  const std::shared_ptr<TKSearchBar>& searchBar() const { return searchBar_; }

  std::weak_ptr<TKLocationFinderCustomSearchDelegate> customLocationsSearchDelegate() const {
    return customLocationsSearchDelegate_;
  }
  // The map screen or the places list, whichever comes on screen last.
  void setCustomLocationsSearchDelegate(std::weak_ptr<TKLocationFinderCustomSearchDelegate> delegate) {
    customLocationsSearchDelegate_ = std::move(delegate);
  }

  // A new member starts with nothing chosen: no type ticked, an empty bar, no search text in force
  // (the shared type selection and search text are emptied too, whether or not the view was made).
  void forgetSearch();

  // TKSearchBarDelegate: passes the search on to the search delegate as a places search.
  void userHitSearchButton() override;

  void viewDidLoad() override;

  // The table: one section of 18 rows under the search bar, with a one-point dark footer.
  int numberOfSections(fm::ui::TableView&) override { return 1; }
  int numberOfRows(fm::ui::TableView&, int section) override;
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  fm::ui::ViewRef viewForHeader(fm::ui::TableView&, int section) override;
  std::optional<double> heightForHeader(fm::ui::TableView&, int section) override;
  fm::ui::ViewRef viewForFooter(fm::ui::TableView&, int section) override;
  std::optional<double> heightForFooter(fm::ui::TableView&, int section) override;
  void didSelectRow(fm::ui::TableView&, fm::ui::IndexPath indexPath) override;
  void didDeselectRow(fm::ui::TableView&, fm::ui::IndexPath indexPath) override;

 private:
  std::vector<std::string> locationsType_;
  std::shared_ptr<TKSearchBar> searchBar_;
  fm::ui::ViewRef footer_;
  std::weak_ptr<TKLocationFinderCustomSearchDelegate> customLocationsSearchDelegate_;
};

}  // namespace tk
