#pragma once

// The member finder: the left drawer's panel while the members tab shows. A search bar of the
// members kind over one label row; "Caută" in the bar makes the typed text the shared search text
// and tells the members list, which lists the members whose name contains it.

#include <memory>
#include <optional>
#include <string>

#include "map/search_bar/tk_search_bar.h"
#include "platform/ui/table_view.h"

namespace tk {

// The members list: told that a search was asked for (the member finder always sends
// SearchKind::Members).
class TKFriendsFinderCustomSearchDelegate {
 public:
  virtual ~TKFriendsFinderCustomSearchDelegate() = default;
  virtual void mustSearchInViewsFor(int searchKind) = 0;
};

class TKFriendFinderViewController : public fm::ui::TableViewController, public TKSearchBarDelegate {
 public:
  static constexpr const char* kCellIdentifier = "FriendFinderCellIdentifier";

  TKFriendFinderViewController();

  std::string kind() const override { return "TKFriendFinderViewController"; }

  const std::shared_ptr<TKSearchBar>& searchBar() const { return searchBar_; }
  std::weak_ptr<TKFriendsFinderCustomSearchDelegate> customFriendsSearchDelegate() const {
    return customFriendsSearchDelegate_;
  }
  void setCustomFriendsSearchDelegate(std::weak_ptr<TKFriendsFinderCustomSearchDelegate> delegate) {
    customFriendsSearchDelegate_ = std::move(delegate);
  }

  void userHitSearchButton() override;
  void viewDidLoad() override;

  int numberOfSections(fm::ui::TableView&) override { return 1; }
  int numberOfRows(fm::ui::TableView&, int) override { return 1; }
  fm::ui::TableViewCellRef cellForRow(fm::ui::TableView& table, fm::ui::IndexPath indexPath) override;
  fm::ui::ViewRef viewForFooter(fm::ui::TableView&, int section) override;

 private:
  std::shared_ptr<TKSearchBar> searchBar_;
  std::weak_ptr<TKFriendsFinderCustomSearchDelegate> customFriendsSearchDelegate_;
};

}  // namespace tk
