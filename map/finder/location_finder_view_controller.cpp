/*
 * Drives the place finder's table, one section of kNumberOfRows rows, each row's index matching a
 * type name in locationsType_. Ticking a row appends that name to the shared
 * TKLocationsMutableArray::locationsType() list and unticking removes it. forgetSearch empties
 * that list and the shared search text, clears the bar and untick rows. The search bar is built in
 * viewDidLoad and serves as the section header, so the header height follows the bar. Pressing
 * search in the bar goes to the weakly held custom delegate as a places search.
 */
#include "map/finder/location_finder_view_controller.h"

#include "core/state/locations_mutable_array.h"
#include "core/util/hex_color.h"
#include "members/drawer_cell/side_menu_table_cell.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"

namespace tk {

namespace {

// The place types in finder row order, exactly as a place's "type_name" spells them.
constexpr const char* kTypeNames[TKLocationFinderViewController::kNumberOfRows] = {
    "Locuri de pescuit",
    "Magazine de pescuit",
    "Ghizi pentru pescari",
    "Acostare barci",
    "Lansare barci",
    "Restaurante",
    "Pescuit la musca",
    "Salvati Dunarea si Delta",
    "Statii de alimentare barci",
    "Inchiriere barci",
    "Evenimente",
    "Hoteluri si pensiuni",
    "Distribuitori barci si motoare",
    "Cherhanale / Peste proaspat",
    "Recorduri personale",
    "Cluburi si asociatii",
    "Partide pescuit",
    "Locurile braconierilor",
};

constexpr double kSearchBarHeight = 64;
constexpr double kFooterHeight = 1;
constexpr const char* kTableBackgroundHex = "01161b";
constexpr const char* kSeparatorHex = "063642";

}  // namespace

TKLocationFinderViewController::TKLocationFinderViewController(fm::ui::TableViewStyle style)
    : TableViewController(style), locationsType_(std::begin(kTypeNames), std::end(kTypeNames)) {}

void TKLocationFinderViewController::viewDidLoad() {
  auto table = tableView();
  table->registerCellClass<TKSideMenuTableCell>(kCellIdentifier);

  table->setSeparatorColor(colorWithHexString(kSeparatorHex));
  // The separator inset is zeroed only when the system version is 7.0 or later.
  if (fm::ui::systemVersion() >= 7.0) table->setSeparatorInset({0, 0, 0, 0});
  table->setBackgroundColor(colorWithHexString(kTableBackgroundHex));

  searchBar_ = TKSearchBar::initWithFrame({0, 0, table->frame().width(), kSearchBarHeight}, SearchKind::Places);
  // shared_from_this needs the controller to be held by a shared_ptr, as sharedLocationManager
  // does.
  searchBar_->setSearchDelegate(std::static_pointer_cast<TKLocationFinderViewController>(shared_from_this()));

  table->setFrame(fm::ui::Screen::main().bounds());
  // Several types can be ticked at once, and each tick and untick arrives separately in
  // didSelectRow or didDeselectRow.
  table->setAllowsMultipleSelection(true);
}

int TKLocationFinderViewController::numberOfRows(fm::ui::TableView&, int) { return kNumberOfRows; }

fm::ui::TableViewCellRef TKLocationFinderViewController::cellForRow(fm::ui::TableView& table,
                                                                    fm::ui::IndexPath indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier, indexPath);
  auto row = std::dynamic_pointer_cast<TKSideMenuTableCell>(cell);
  // Nothing is set on a cell that is not a TKSideMenuTableCell or whose row is past the last type.
  if (row && indexPath.row < kNumberOfRows) {
    row->setImageFor(indexPath.row);
    // The title is looked up by row, e.g. row 3 uses the key "LocationsSearchLabel3".
    row->cellTitle()->setText(fm::ui::localizedString("LocationsSearchLabel" + std::to_string(indexPath.row)));
  }
  return cell;
}

fm::ui::ViewRef TKLocationFinderViewController::viewForHeader(fm::ui::TableView&, int) { return searchBar_; }

std::optional<double> TKLocationFinderViewController::heightForHeader(fm::ui::TableView&, int) {
  // Before viewDidLoad there is no bar, and nullopt leaves the header height to the table.
  if (!searchBar_) return std::nullopt;
  return searchBar_->frame().height();
}

fm::ui::ViewRef TKLocationFinderViewController::viewForFooter(fm::ui::TableView&, int) {
  // A new footer view is made on each call.
  auto footer = std::make_shared<fm::ui::View>();
  footer->setBackgroundColor(colorWithHexString(kTableBackgroundHex));
  return footer;
}

std::optional<double> TKLocationFinderViewController::heightForFooter(fm::ui::TableView&, int) {
  return kFooterHeight;
}

// The map and the places list read the shared selection at their next refresh; nothing is
// refreshed from here.
void TKLocationFinderViewController::didSelectRow(fm::ui::TableView&, fm::ui::IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= kNumberOfRows) return;
  TKLocationsMutableArray::locationsType().append(fm::Value(locationsType_[indexPath.row]));
}

void TKLocationFinderViewController::didDeselectRow(fm::ui::TableView&, fm::ui::IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= kNumberOfRows) return;
  TKLocationsMutableArray::locationsType().remove(fm::Value(locationsType_[indexPath.row]));
}

void TKLocationFinderViewController::forgetSearch() {
  // The shared lists are emptied even when the view was never loaded.
  TKLocationsMutableArray::locationsType().removeAll();
  TKLocationsMutableArray::searchString().removeAll();
  if (searchBar_) searchBar_->setText("");
  // Only a loaded table has row selections to clear.
  if (!isViewLoaded()) return;
  auto table = tableView();
  for (const fm::ui::IndexPath& chosen : table->indexPathsForSelectedRows()) table->deselectRow(chosen, false);
}

void TKLocationFinderViewController::userHitSearchButton() {
  // If the delegate screen is gone, the search request is dropped.
  if (auto delegate = customLocationsSearchDelegate_.lock()) delegate->mustSearchInViewsFor(SearchKind::Places);
}

}  // namespace tk
