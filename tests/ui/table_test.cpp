#include "tests/ui/ui_test_support.h"

#include <set>

namespace fm::ui::testing {
namespace {

class CountingCell : public TableViewCell {
 public:
  CountingCell(CellStyle style, std::string id) : TableViewCell(style, std::move(id)) { ++made; }
  static inline int made = 0;
};

// Three sections: 3 rows of 44, 20 rows of 80, 2 rows of 44; headers of 30 on sections 1 and 2.
class ThreeSections : public TableViewController {
 public:
  std::vector<std::string> calls;
  std::vector<int> rows{3, 20, 2};
  int numberOfSections(TableView&) override { return static_cast<int>(rows.size()); }
  int numberOfRows(TableView&, int s) override { return rows[s]; }
  TableViewCellRef cellForRow(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCell("LocationsCellIdentifier", ip);
    cell->textLabel()->setText(std::to_string(ip.section) + "." + std::to_string(ip.row));
    return cell;
  }
  std::optional<double> heightForRow(TableView&, IndexPath ip) override { return ip.section == 1 ? 80 : 44; }
  std::optional<double> heightForHeader(TableView&, int s) override { return s == 0 ? 0 : 30; }
  ViewRef viewForHeader(TableView&, int s) override {
    auto v = std::make_shared<View>(Rect{0, 0, 320, 30});
    v->setTag(100 + s);
    return v;
  }
  ViewRef viewForFooter(TableView&, int) override { return std::make_shared<View>(); }
  std::optional<double> heightForFooter(TableView&, int) override { return 0.1; }
  void willDisplayCell(TableView&, TableViewCell& c, IndexPath) override {
    calls.push_back("display " + c.text());
  }
  void didSelectRow(TableView&, IndexPath ip) override { calls.push_back("select " + key(ip)); }
  void didDeselectRow(TableView&, IndexPath ip) override { calls.push_back("deselect " + key(ip)); }
  static std::string key(IndexPath ip) { return std::to_string(ip.section) + "." + std::to_string(ip.row); }
};

class TableTest : public PhoneTest {
 protected:
  void SetUp() override {
    PhoneTest::SetUp();
    CountingCell::made = 0;
    screen = std::make_shared<ThreeSections>();
    table = screen->tableView();
    table->registerCellClass<CountingCell>("LocationsCellIdentifier");
    auto root = std::make_shared<ViewController>();
    w = showWindow(root);
    root->view()->addSubview(table);
    table->setFrame({0, 0, 320, 400});
    w->layoutIfNeeded();
  }
  std::set<std::string> visibleTexts() {
    std::set<std::string> out;
    for (auto& c : table->visibleCells()) out.insert(c->text());
    return out;
  }
  std::shared_ptr<ThreeSections> screen;
  std::shared_ptr<TableView> table;
  std::shared_ptr<Window> w;
};

TEST_F(TableTest, LaysOutSectionsHeadersAndRows) {
  EXPECT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->rectForRow({0, 2}), (Rect{0, 88, 320, 44}));
  EXPECT_EQ(table->rectForHeader(1), (Rect{0, 132.1, 320, 30}));
  EXPECT_EQ(table->rectForRow({1, 0}).y(), 162.1);
  EXPECT_NEAR(table->contentSize().height, 132.1 + 30 + 1600 + 0.1 + 30 + 88 + 0.1, 1e-9);
  EXPECT_EQ(table->indexPathForRow({10, 170}), (std::optional<IndexPath>{{1, 0}}));
  EXPECT_EQ(table->indexPathForRow({10, 140}), std::nullopt);  // on the header
  // Rows on screen have cells; the others do not.
  EXPECT_NE(table->cellForRow({1, 2}), nullptr);
  EXPECT_EQ(table->cellForRow({1, 10}), nullptr);
  EXPECT_EQ(table->headerViewForSection(1)->tag(), 101);
}

TEST_F(TableTest, CellsAreReusedAcrossScrolling) {
  int onScreen = static_cast<int>(table->visibleCells().size());
  EXPECT_EQ(CountingCell::made, onScreen);
  for (double y = 0; y <= table->maxContentOffset().y; y += 37) table->setContentOffset({0, y});
  table->setContentOffset({0, 0});
  // Never more cells than fit on screen at once, plus the one half-scrolled in.
  EXPECT_LE(CountingCell::made, onScreen + 2);
  EXPECT_EQ(visibleTexts(), (std::set<std::string>{"0.0", "0.1", "0.2", "1.0", "1.1", "1.2"}));
  EXPECT_GT(table->queuedCellCount("LocationsCellIdentifier"), 0u);
  // Every row was shown once on the way down.
  int displays = 0;
  for (auto& c : screen->calls) displays += c.rfind("display", 0) == 0;
  EXPECT_GE(displays, 25);
}

TEST_F(TableTest, PlainSectionHeadersStayPinnedWhileTheirSectionScrolls) {
  table->setContentOffset({0, 500});
  auto header = table->headerViewForSection(1);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->frame().y(), 500);
  // Near the section's end the next header pushes it up.
  double end = table->rectForFooter(1).y();
  table->setContentOffset({0, end - 10});
  EXPECT_EQ(table->headerViewForSection(1)->frame().y(), end - 30);
}

TEST_F(TableTest, MultipleSelectionTogglesRowsAndTellsTheDelegate) {
  table->setAllowsMultipleSelection(true);
  screen->calls.clear();
  auto tapRow = [&](IndexPath ip) {
    table->scrollToRow(ip, ScrollPosition::None, false);
    w->tapAt(centreOf(*table->cellForRow(ip)));
  };
  tapRow({0, 1});
  tapRow({1, 5});
  tapRow({0, 1});
  std::erase_if(screen->calls, [](const std::string& c) { return c.rfind("display", 0) == 0; });
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"select 0.1", "select 1.5", "deselect 0.1"}));
  EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{1, 5}}));
  // Selection survives the row leaving the screen and coming back with another cell.
  table->setContentOffset({0, table->maxContentOffset().y});
  table->scrollToRow({1, 5}, ScrollPosition::Top, false);
  EXPECT_TRUE(table->cellForRow({1, 5})->isSelected());
  EXPECT_FALSE(table->cellForRow({1, 6})->isSelected());
}

TEST_F(TableTest, SingleSelectionMovesAndNoSelectionIgnoresTaps) {
  screen->calls.clear();
  table->userTappedRow({0, 0});
  table->userTappedRow({0, 2});
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"select 0.0", "deselect 0.0", "select 0.2"}));
  table->setAllowsSelection(false);
  screen->calls.clear();
  table->userTappedRow({0, 1});
  EXPECT_TRUE(screen->calls.empty());
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());
}

TEST_F(TableTest, ReloadsAskAgainAndRecordTheirAnimation) {
  screen->rows = {1, 4, 2};
  table->reloadRows({{0, 0}}, RowAnimation::Fade);
  EXPECT_EQ(table->lastReloadAnimation(), RowAnimation::Fade);
  EXPECT_EQ(table->numberOfRows(1), 4);
  table->reloadSections({0}, RowAnimation::Automatic);
  EXPECT_EQ(table->lastReloadAnimation(), RowAnimation::Automatic);
  screen->rows = {0, 0, 0};
  table->selectRow(IndexPath{0, 0}, false);
  table->reloadData();
  EXPECT_TRUE(table->visibleCells().empty());
  EXPECT_TRUE(table->indexPathsForSelectedRows().empty());  // rows that are gone lose their selection
  EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableTest, ScrollToRowPlacesTheRowAtTheTopWithinTheContent) {
  table->scrollToRow({1, 3}, ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, table->rectForRow({1, 3}).y());
  table->scrollToRow({2, 1}, ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, table->maxContentOffset().y);  // cannot go past the end
  // A section's first row comes with its header above it, not under the pinned header.
  table->scrollToRow({1, 0}, ScrollPosition::Top, false);
  EXPECT_EQ(table->contentOffset().y, table->rectForHeader(1).y());
  EXPECT_EQ(table->headerViewForSection(1)->frame().y(), table->rectForHeader(1).y());
  table->scrollToRow({1, 0}, ScrollPosition::None, false);  // already in view: no move
  EXPECT_EQ(table->contentOffset().y, table->rectForHeader(1).y());
  bool ended = false;
  struct Ender : ScrollViewDelegate {
    bool* ended;
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { *ended = true; }
  };
  auto ender = std::make_shared<Ender>();
  ender->ended = &ended;
  table->setScrollDelegate(ender);
  table->scrollToRow({0, 0}, ScrollPosition::Top, true);
  advance(0.29);
  EXPECT_FALSE(ended);
  advance(0.01);
  EXPECT_TRUE(ended);
}

TEST_F(TableTest, MissingCellsAndUnregisteredIdentifiersAreReportedNotFatal) {
  struct Broken : TableViewController {
    int numberOfRows(TableView&, int) override { return 2; }
    TableViewCellRef cellForRow(TableView& t, IndexPath ip) override {
      return t.dequeueReusableCell("Nope", ip);
    }
  };
  auto broken = std::make_shared<Broken>();
  auto t = broken->tableView();
  t->setFrame({0, 0, 320, 200});
  t->layoutIfNeeded();
  EXPECT_EQ(t->visibleCells().size(), 2u);
  EXPECT_TRUE(logHas("No cell class is registered for the identifier \"Nope\""));
  EXPECT_TRUE(logHas("gave no cell"));
  // Without a registration the plain dequeue answers nothing.
  EXPECT_EQ(t->dequeueReusableCell("Nope"), nullptr);
}

TEST_F(TableTest, ACellTheScreenKeepsIsNotHandedOutWhileItShows) {
  // Media rows are made once by the screen and handed back directly, never dequeued.
  struct Media : TableViewController {
    TableViewCellRef photos = std::make_shared<TableViewCell>(CellStyle::Default, "PhotosCell");
    int numberOfRows(TableView&, int) override { return 30; }
    TableViewCellRef cellForRow(TableView& t, IndexPath ip) override {
      if (ip.row == 0) return photos;
      auto c = t.dequeueReusableCell("Cell");
      return c ? c : std::make_shared<TableViewCell>(CellStyle::Default, "Cell");
    }
  };
  auto media = std::make_shared<Media>();
  auto t = media->tableView();
  t->setFrame({0, 0, 320, 200});
  t->layoutIfNeeded();
  t->setContentOffset({0, 400});  // row 0 scrolls away and its cell goes to its queue
  t->setContentOffset({0, 0});    // and comes back, handed over by the screen
  ASSERT_EQ(t->cellForRow({0, 0}), media->photos);
  EXPECT_EQ(t->queuedCellCount("PhotosCell"), 0u);
  EXPECT_EQ(t->dequeueReusableCell("PhotosCell"), nullptr);
}

struct Header : TableViewHeaderFooterView {
  explicit Header(std::string id) : TableViewHeaderFooterView(std::move(id)) { ++made; }
  static inline int made = 0;
};

TEST_F(TableTest, HeaderFooterViewsAreDequeuedByIdentifier) {
  Header::made = 0;
  table->registerHeaderFooterClass<Header>("TableViewSectionHeaderViewIdentifier");
  auto a = table->dequeueReusableHeaderFooterView("TableViewSectionHeaderViewIdentifier");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->reuseIdentifier(), "TableViewSectionHeaderViewIdentifier");
  EXPECT_EQ(Header::made, 1);
  EXPECT_EQ(table->dequeueReusableHeaderFooterView("Other"), nullptr);
}

TEST_F(TableTest, SectionHeadersGoBackToTheirQueueWhenTheyScrollAway) {
  struct Form : TableViewController {
    int numberOfSections(TableView&) override { return 40; }
    int numberOfRows(TableView&, int) override { return 3; }
    TableViewCellRef cellForRow(TableView& t, IndexPath) override {
      auto c = t.dequeueReusableCell("Cell");
      return c ? c : std::make_shared<TableViewCell>(CellStyle::Default, "Cell");
    }
    std::optional<double> heightForHeader(TableView&, int) override { return 50; }
    ViewRef viewForHeader(TableView& t, int s) override {
      auto h = t.dequeueReusableHeaderFooterView("TableViewSectionHeaderViewIdentifier");
      h->textLabel()->setText("Secțiunea " + std::to_string(s));
      return h;
    }
  };
  Header::made = 0;
  auto form = std::make_shared<Form>();
  auto t = form->tableView();
  t->registerHeaderFooterClass<Header>("TableViewSectionHeaderViewIdentifier");
  t->setFrame({0, 0, 320, 400});
  t->layoutIfNeeded();
  for (double y = 0; y < t->maxContentOffset().y; y += 50) t->setContentOffset({0, y});
  EXPECT_LE(Header::made, 5);  // a screen holds at most three sections of 182 points
  EXPECT_EQ(t->headerViewForSection(39)->text(), "Secțiunea 39");
  EXPECT_EQ(t->headerViewForSection(0), nullptr);
}

TEST_F(TableTest, RefreshControlPullsOnceEndsAndShowsItsTitle) {
  auto control = std::make_shared<RefreshControl>();
  control->setTitle("Trage pentru a updata.");
  int pulls = 0;
  control->addAction(ControlEvent::ValueChanged, [&](Control& c) {
    ++pulls;
    static_cast<RefreshControl&>(c).setTitle("Ultimul update  Dec 14, 6:12 AM");
  });
  screen->setRefreshControl(control);
  EXPECT_EQ(table->refreshControl(), control);
  EXPECT_EQ(control->frame(), (Rect{0, -60, 320, 60}));
  control->pull();
  EXPECT_TRUE(control->isRefreshing());
  EXPECT_EQ(table->contentOffset().y, -60);  // the control shows above the rows
  control->pull();                           // already refreshing: nothing more
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(control->text(), "Ultimul update  Dec 14, 6:12 AM");
  control->endRefreshing();
  EXPECT_FALSE(control->isRefreshing());
  advance(0.3);
  EXPECT_EQ(table->contentOffset().y, 0);
  // Beginning from code sends nothing.
  control->beginRefreshing();
  EXPECT_EQ(pulls, 1);
}

}  // namespace
}  // namespace fm::ui::testing
