#include "map/search_bar/tk_search_bar.h"

#include <gtest/gtest.h>

#include "finder_test_support.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"

namespace tk {
namespace {

struct SearchRecorder : TKSearchBarDelegate {
  int searches = 0;
  // What the shared search text was when the delegate heard of the search.
  fm::Value textWhenTold;
  void userHitSearchButton() override {
    ++searches;
    textWhenTold = TKLocationsMutableArray::searchString().last();
  }
};

class SearchBarTest : public testing::DrawerPhoneTest {
 protected:
  void SetUp() override {
    DrawerPhoneTest::SetUp();
    bar = TKSearchBar::initWithFrame({0, 0, 320, 64}, SearchKind::Places);
    recorder = std::make_shared<SearchRecorder>();
    bar->setSearchDelegate(recorder);
    auto screen = std::make_shared<fm::ui::ViewController>();
    screen->view()->addSubview(bar);
    window = showWindow(screen);
  }

  // A person taps the bar and types.
  void typeIntoBar(const std::string& text) {
    ASSERT_TRUE(bar->becomeFirstResponder());
    ASSERT_TRUE(bar->searchField()->insertText(text));
  }
  void clearBar() {
    bar->becomeFirstResponder();
    bar->setText("");
  }
  // A press on the keyboard toolbar's item with that title.
  void pressToolbar(const std::string& title) {
    auto toolbar = std::dynamic_pointer_cast<fm::ui::Toolbar>(window->keyboard().accessoryView);
    ASSERT_TRUE(toolbar) << "the keyboard carries the bar's toolbar";
    for (const auto& item : toolbar->items())
      if (item->title() == title) return item->press();
    FAIL() << "no item " << title;
  }
  bool keyboardShown() const { return window->keyboard().shown; }

  std::shared_ptr<TKSearchBar> bar;
  std::shared_ptr<SearchRecorder> recorder;
  std::shared_ptr<fm::ui::Window> window;
};

TEST_F(SearchBarTest, IsAFlatBarWithoutSearchIconAndWithItsPlaceholder) {
  struct Case {
    int kind;
    const char* placeholder;
  };
  const Case cases[] = {{SearchKind::Places, "Caută o locație"}, {SearchKind::Members, "Caută un membru"}, {7, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto made = TKSearchBar::initWithFrame({0, 0, 270, 64}, c.kind);
    EXPECT_EQ(made->frame(), (fm::ui::Rect{0, 0, 270, 64}));
    EXPECT_EQ(made->searchKind(), c.kind);
    EXPECT_EQ(made->placeholder(), c.placeholder);
    EXPECT_EQ(made->searchField()->leftView(), nullptr) << "no magnifier";
    auto background = made->backgroundImage();
    ASSERT_TRUE(background);
    EXPECT_EQ(background->size(), (fm::ui::Size{320, 100}));
  }
}

TEST_F(SearchBarTest, TheKeyboardCarriesCancelAndSearch) {
  auto toolbar = std::dynamic_pointer_cast<fm::ui::Toolbar>(bar->inputAccessoryView());
  ASSERT_TRUE(toolbar);
  EXPECT_EQ(toolbar->barStyle(), fm::ui::BarStyle::Default);
  ASSERT_EQ(toolbar->items().size(), 3u);
  EXPECT_EQ(toolbar->items()[0]->title(), "Anulează");
  EXPECT_EQ(toolbar->items()[0]->style(), fm::ui::BarButtonItemStyle::Bordered);
  EXPECT_EQ(toolbar->items()[1]->systemItem(), fm::ui::BarButtonSystemItem::FlexibleSpace);
  EXPECT_EQ(toolbar->items()[2]->title(), "Caută");
  EXPECT_EQ(toolbar->items()[2]->style(), fm::ui::BarButtonItemStyle::Bordered);

  typeIntoBar("lac");
  EXPECT_TRUE(keyboardShown());
  EXPECT_EQ(window->keyboard().accessoryView, toolbar);
}

TEST_F(SearchBarTest, SearchMakesTheTextCurrentThenTellsTheDelegate) {
  typeIntoBar("Snagov");
  pressToolbar("Caută");
  EXPECT_FALSE(keyboardShown());
  EXPECT_EQ(TKLocationsMutableArray::searchString().snapshot(), std::vector<fm::Value>{fm::Value("Snagov")});
  EXPECT_EQ(recorder->searches, 1);
  EXPECT_EQ(recorder->textWhenTold, fm::Value("Snagov")) << "the text is in place before the delegate hears";
  EXPECT_EQ(logCount("IN SEARCH BAR TRIMITE"), 1);
}

TEST_F(SearchBarTest, TwoSearchesLeaveOneSearchText) {
  typeIntoBar("lac");
  pressToolbar("Caută");
  clearBar();
  typeIntoBar("Dunăre");
  pressToolbar("Caută");
  EXPECT_EQ(TKLocationsMutableArray::searchString().snapshot(), std::vector<fm::Value>{fm::Value("Dunăre")});
  EXPECT_EQ(recorder->searches, 2);
}

TEST_F(SearchBarTest, CancelOnlyHidesTheKeyboard) {
  typeIntoBar("lac");
  pressToolbar("Caută");
  typeIntoBar("ul");
  pressToolbar("Anulează");
  EXPECT_FALSE(keyboardShown());
  EXPECT_EQ(bar->text(), "lacul") << "the typed text stays in the bar";
  EXPECT_EQ(TKLocationsMutableArray::searchString().snapshot(), std::vector<fm::Value>{fm::Value("lac")});
  EXPECT_EQ(recorder->searches, 1);
  EXPECT_EQ(logCount("IN SEARCH BAR TRIMITE"), 1);
}

TEST_F(SearchBarTest, AnEmptySearchClearsTheText) {
  typeIntoBar("lac");
  pressToolbar("Caută");
  clearBar();
  pressToolbar("Caută");
  EXPECT_EQ(TKLocationsMutableArray::searchString().snapshot(), std::vector<fm::Value>{fm::Value("")});
  EXPECT_EQ(recorder->searches, 2) << "an empty search is a search too";
}

TEST_F(SearchBarTest, TheKeyboardsOwnSearchKeyStartsNothing) {
  typeIntoBar("lac");
  bar->searchField()->pressReturn();
  fm::dispatch::runloop::runUntilIdle();
  EXPECT_TRUE(TKLocationsMutableArray::searchString().isEmpty());
  EXPECT_EQ(recorder->searches, 0);
  EXPECT_EQ(logCount("IN SEARCH BAR TRIMITE"), 0);
}

TEST_F(SearchBarTest, WithoutADelegateASearchOnlyStoresTheText) {
  recorder.reset();  // the delegate went away
  typeIntoBar("lac");
  pressToolbar("Caută");
  EXPECT_EQ(TKLocationsMutableArray::searchString().snapshot(), std::vector<fm::Value>{fm::Value("lac")});
  EXPECT_EQ(logCount("IN SEARCH BAR TRIMITE"), 1);
}

TEST_F(SearchBarTest, TheFieldsLeftViewCanBeGivenAndTakenAway) {
  auto icon = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, 10, 10});
  bar->setTextFieldLeftView(icon);
  EXPECT_EQ(bar->searchField()->leftView(), icon);
  bar->setTextFieldLeftView(nullptr);
  EXPECT_EQ(bar->searchField()->leftView(), nullptr);
}

}  // namespace
}  // namespace tk
