/*
 * Drives the member finder panel. viewDidLoad styles the table and puts a members-kind search bar
 * in its header, with this controller as the bar's delegate. The table shows one localized label
 * row. The bar's search button is passed on to the members list through a weak delegate, so a tap
 * does nothing until that delegate is set or after the list is gone.
 */
#include "members/friends_list/friend_finder_view_controller.h"

#include "core/util/hex_color.h"
#include "members/drawer_cell/side_menu_table_cell.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"

namespace tk {

namespace {

constexpr double kSearchBarHeight = 64;

}  // namespace

TKFriendFinderViewController::TKFriendFinderViewController() : TableViewController(fm::ui::TableViewStyle::Plain) {}

void TKFriendFinderViewController::viewDidLoad() {
  auto table = tableView();
  table->registerCellClass<TKSideMenuTableCell>(kCellIdentifier);
  table->setSeparatorColor(colorWithHexString("063642"));
  table->setBackgroundColor(colorWithHexString("01161b"));
  table->setFrame(fm::ui::Screen::main().bounds());
  searchBar_ = TKSearchBar::initWithFrame({0, 0, table->frame().width(), kSearchBarHeight}, SearchKind::Members);
  // shared_from_this needs the controller to be held by a shared_ptr by the time its view loads.
  searchBar_->setSearchDelegate(std::static_pointer_cast<TKFriendFinderViewController>(shared_from_this()));
  table->setTableHeaderView(searchBar_);
}

fm::ui::TableViewCellRef TKFriendFinderViewController::cellForRow(fm::ui::TableView& table,
                                                                  fm::ui::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  if (auto row = std::dynamic_pointer_cast<TKSideMenuTableCell>(cell))
    row->cellTitle()->setText(fm::ui::localizedString("FriendsSearchLabel" + std::to_string(indexPath.row)));
  return cell;
}

fm::ui::ViewRef TKFriendFinderViewController::viewForFooter(fm::ui::TableView&, int) {
  // No empty rows drawn below the one label row.
  return std::make_shared<fm::ui::View>();
}

void TKFriendFinderViewController::userHitSearchButton() {
  // The delegate is held weakly, so this controller never keeps the members list alive.
  if (auto delegate = customFriendsSearchDelegate_.lock()) delegate->mustSearchInViewsFor(SearchKind::Members);
}

}  // namespace tk
