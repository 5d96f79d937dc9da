#include "map/finder/location_finder_view_controller.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/util/hex_color.h"
#include "finder_test_support.h"
#include "members/drawer_cell/side_menu_table_cell.h"
#include "map/finder/side_menu_manager.h"
#include "map/markers/tk_pin_image.h"
#include "platform/render/renderer.h"
#include "platform/ui/string_table.h"
#include "platform/ui/text_metrics.h"

namespace tk {
namespace {

using fm::ui::IndexPath;

struct SearchDelegate : TKLocationFinderCustomSearchDelegate {
  std::vector<int> kinds;
  void mustSearchInViewsFor(int searchKind) override { kinds.push_back(searchKind); }
};

class LocationFinderTest : public testing::DrawerPhoneTest {
 protected:
  void SetUp() override {
    DrawerPhoneTest::SetUp();
    finder = std::make_shared<TKLocationFinderViewController>(fm::ui::TableViewStyle::Plain);
    window = showWindow(finder);
    table = finder->tableView();
  }

  std::vector<fm::Value> selectedTypes() const { return TKLocationsMutableArray::locationsType().snapshot(); }
  std::shared_ptr<TKSideMenuTableCell> rowCell(int row) const {
    return std::dynamic_pointer_cast<TKSideMenuTableCell>(table->cellForRow({0, row}));
  }

  std::shared_ptr<TKLocationFinderViewController> finder;
  std::shared_ptr<fm::ui::Window> window;
  std::shared_ptr<fm::ui::TableView> table;
};

TEST_F(LocationFinderTest, ListsTheEighteenTypesWithTheirLabelsAndPins) {
  ASSERT_EQ(finder->locationsType().size(), 18u);
  EXPECT_EQ(finder->locationsType()[0], "Locuri de pescuit");
  EXPECT_EQ(finder->locationsType()[5], "Restaurante");
  EXPECT_EQ(finder->locationsType()[7], "Salvati Dunarea si Delta");
  EXPECT_EQ(finder->locationsType()[10], "Evenimente");
  EXPECT_EQ(finder->locationsType()[17], "Locurile braconierilor");
  EXPECT_EQ(table->numberOfSections(), 1);
  EXPECT_EQ(table->numberOfRows(0), 18);

  auto cell = rowCell(7);
  ASSERT_TRUE(cell) << "rows are drawer cells";
  EXPECT_EQ(cell->reuseIdentifier(), "LocationsFinderCellIdentifier");
  EXPECT_EQ(cell->cellTitle()->text(), fm::ui::localizedString("LocationsSearchLabel7"));
  EXPECT_FALSE(cell->cellTitle()->text().empty());
  EXPECT_EQ(cell->imageViewAccessory()->image(), fm::ui::Image::named("pin_25"));
}

TEST_F(LocationFinderTest, TheSearchBarHeadsTheDarkTable) {
  const auto& bar = finder->searchBar();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->searchKind(), SearchKind::Places);
  EXPECT_EQ(bar->frame().height(), 64);
  EXPECT_EQ(bar->searchDelegate().lock().get(), static_cast<TKSearchBarDelegate*>(finder.get()));
  EXPECT_EQ(table->headerViewForSection(0), bar);
  EXPECT_EQ(table->rectForHeader(0).height(), 64);
  EXPECT_EQ(table->rectForFooter(0).height(), 1);
  table->setContentOffset(table->maxContentOffset());
  window->layoutIfNeeded();
  auto footer = table->footerViewForSection(0);
  ASSERT_TRUE(footer);
  EXPECT_EQ(footer->backgroundColor(), colorWithHexString("01161b"));
  EXPECT_EQ(table->backgroundColor(), colorWithHexString("01161b"));
  EXPECT_EQ(table->separatorColor(), colorWithHexString("063642"));
  EXPECT_EQ(table->separatorInset(), (fm::ui::EdgeInsets{0, 0, 0, 0}));
  EXPECT_TRUE(table->allowsMultipleSelection());
  EXPECT_EQ(table->frame(), fm::ui::Screen::main().bounds());
}

TEST_F(LocationFinderTest, TickingAndUntickingWriteTheSharedSelectionInPlace) {
  SharedList& shared = TKLocationsMutableArray::locationsType();
  table->userTappedRow({0, 5});
  table->userTappedRow({0, 10});
  EXPECT_EQ(selectedTypes(), (std::vector<fm::Value>{fm::Value("Restaurante"), fm::Value("Evenimente")}));
  EXPECT_EQ(&TKLocationsMutableArray::locationsType(), &shared);
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 5}, {0, 10}}));
  EXPECT_EQ(rowCell(5)->contentView()->backgroundColor(), colorWithHexString("063b45"));

  table->userTappedRow({0, 5});
  EXPECT_EQ(selectedTypes(), std::vector<fm::Value>{fm::Value("Evenimente")});
  EXPECT_EQ(rowCell(5)->contentView()->backgroundColor(), colorWithHexString("01161b"));
  table->userTappedRow({0, 10});
  EXPECT_TRUE(selectedTypes().empty()) << "no type ticked: every type shows again";
}

TEST_F(LocationFinderTest, ReusedRowsShowOnlyTheirOwnPinAndSelection) {
  table->userTappedRow({0, 0});
  table->userTappedRow({0, 1});
  auto firstRowCell = rowCell(0);
  table->scrollToRow({0, 17}, fm::ui::ScrollPosition::Bottom, false);
  window->layoutIfNeeded();
  table->scrollToRow({0, 0}, fm::ui::ScrollPosition::Top, false);
  window->layoutIfNeeded();
  table->scrollToRow({0, 17}, fm::ui::ScrollPosition::Bottom, false);
  window->layoutIfNeeded();
  auto rows = table->indexPathsForVisibleRows();
  auto shown = table->visibleCells();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().row, 17);
  for (const IndexPath& ip : rows) {
    SCOPED_TRACE(ip.row);
    auto cell = rowCell(ip.row);
    ASSERT_TRUE(cell);
    int pins = 0;
    for (const auto& sub : cell->subviews())
      if (std::dynamic_pointer_cast<fm::ui::ImageView>(sub)) ++pins;
    EXPECT_EQ(pins, 1);
    EXPECT_EQ(cell->imageViewAccessory()->image(), TKPinImage::imageForRow(ip.row));
    EXPECT_EQ(cell->cellTitle()->text(), fm::ui::localizedString("LocationsSearchLabel" + std::to_string(ip.row)));
    EXPECT_EQ(cell->contentView()->backgroundColor(), colorWithHexString("01161b")) << "only rows 0 and 1 are ticked";
  }
  EXPECT_TRUE(std::count(shown.begin(), shown.end(), firstRowCell)) << "the ticked row's cell was reused";
  table->scrollToRow({0, 0}, fm::ui::ScrollPosition::Top, false);
  window->layoutIfNeeded();
  EXPECT_EQ(rowCell(0)->contentView()->backgroundColor(), colorWithHexString("063b45"));
  EXPECT_EQ(rowCell(2)->contentView()->backgroundColor(), colorWithHexString("01161b"));
  EXPECT_EQ(selectedTypes(), (std::vector<fm::Value>{fm::Value("Locuri de pescuit"), fm::Value("Magazine de pescuit")}));
}

// Each row's label is read whole: drawn in the row's font, it fits the title's width.
TEST_F(LocationFinderTest, EveryRowsLabelFitsItsTitle) {
  fm::render::installTextMeasurer();
  for (int row = 0; row < 18; ++row) {
    table->scrollToRow({0, row}, fm::ui::ScrollPosition::Top, false);
    window->layoutIfNeeded();
    auto cell = rowCell(row);
    ASSERT_TRUE(cell) << row;
    const auto& title = *cell->cellTitle();
    fm::ui::Size needed = fm::ui::measureText(title.text(), title.effectiveFont(), 0, fm::ui::LineBreakMode::Clip);
    EXPECT_LE(needed.width, title.frame().width()) << row << " \"" << title.text() << "\"";
    EXPECT_EQ(title.effectiveFont().pointSize(), title.font().pointSize()) << row;
  }
}

TEST_F(LocationFinderTest, ASearchIsPassedOnAsAPlacesSearch) {
  finder->userHitSearchButton();  // no delegate yet: nothing to tell
  auto map = std::make_shared<SearchDelegate>();
  auto list = std::make_shared<SearchDelegate>();
  finder->setCustomLocationsSearchDelegate(map);
  finder->setCustomLocationsSearchDelegate(list);  // the places list came on screen last
  finder->userHitSearchButton();
  EXPECT_TRUE(map->kinds.empty());
  EXPECT_EQ(list->kinds, std::vector<int>{SearchKind::Places});
  list.reset();
  finder->userHitSearchButton();  // the delegate is gone: nothing happens
}

TEST_F(LocationFinderTest, SearchingInTheBarReachesTheSearchDelegate) {
  auto delegate = std::make_shared<SearchDelegate>();
  finder->setCustomLocationsSearchDelegate(delegate);
  const auto& bar = finder->searchBar();
  ASSERT_TRUE(bar->becomeFirstResponder());
  bar->searchField()->insertText("Lacul");
  bar->doneWithNumberPad();
  EXPECT_EQ(searchText(), fm::Value("Lacul"));
  EXPECT_EQ(delegate->kinds, std::vector<int>{SearchKind::Places});
}

TEST(SideMenuManager, MakesOnePlainFinderForTheProcess) {
  auto finder = TKSideMenuManager::sharedLocationManager();
  ASSERT_TRUE(finder);
  EXPECT_EQ(finder->tableStyle(), fm::ui::TableViewStyle::Plain);
  EXPECT_EQ(TKSideMenuManager::sharedLocationManager(), finder);
}

}  // namespace
}  // namespace tk
