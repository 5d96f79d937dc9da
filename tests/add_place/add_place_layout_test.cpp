// The add-place form on both phone heights: it fills its page above the tab bar, the field being
// typed in shows above the keyboard, and when the keyboard goes the form stands within its
// content with its finish and cancel buttons in reach.

#include <string>

#include "platform/ui/application.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "submission/add_location/add_locations_view_controller.h"
#include "submission/forms/location_type_form.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

// The titled section headers of the form; the one of the section on top stays pinned there.
constexpr double kSectionHeaderHeight = 50;

class AddPlaceLayoutTest : public ScenarioTest {
 protected:
  static std::shared_ptr<TKAddLocationsViewController> screen() { return TKAddLocationsViewController::current(); }
  static std::shared_ptr<fm::ui::Window> window() { return fm::ui::Application::shared().keyWindow(); }

  // Signed in, on a phone of that height, the form of a type whose rows are all fields.
  void formAtHeight(double height) {
    launchAtHeight(height);
    RUN("idle");
    RUN("wait 3");  // the overlay of the map's first synchronisation has gone
    RUN("tab 2");
    RUN("wait 0.5");
    RUN("alert Ok");
    RUN("map longpress 45.16 29.05");
    RUN("tap Pasul următor");
    RUN("wait 3");
    RUN("tap Introdu tipul locației");
    RUN("picker Lansare bărci");
    RUN("toolbar next");
    RUN("wait 3");
    ASSERT_TRUE(screen() && screen()->addLocationStep2());
    ASSERT_EQ(window()->bounds().height(), height);
  }

  // Where the tab bar begins, in the window.
  static double tabBarTop() {
    auto tabs = screen()->tabBarController();
    EXPECT_TRUE(tabs);
    return tabs ? tabs->tabBar().frameInWindow().minY() : 0;
  }

  // Swipes the form up until it is at its end.
  void swipeToTheEnd() {
    auto table = screen()->addLocationStep2();
    for (int i = 0; i < 20 && table->contentOffset().y < table->maxContentOffset().y; ++i) RUN("swipe up");
  }
};

TEST_F(AddPlaceLayoutTest, TheFormFitsItsPageAndItsFieldsAndButtonsCanBeReachedOnBothHeights) {
  presetSignedIn();
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    ASSERT_NO_FATAL_FAILURE(formAtHeight(height));
    auto table = screen()->addLocationStep2();
    window()->layoutIfNeeded();
    EXPECT_EQ(table->frameInWindow(), screen()->view()->frameInWindow()) << "the form fills its page";
    EXPECT_LE(table->frameInWindow().maxY(), tabBarTop()) << "nothing of the form is under the tab bar";

    // Every field, moved to with the toolbar, shows whole below its pinned title and above the
    // keyboard.
    const int last = static_cast<int>(screen()->form().sectionCount()) - 1;
    for (int section = 2; section <= last; ++section) {
      SCOPED_TRACE(section);
      ASSERT_EQ(screen()->currentSection(), section);
      window()->layoutIfNeeded();
      auto field = window()->firstResponder();
      ASSERT_TRUE(field && field->isDescendantOf(table.get()));
      fm::ui::Rect at = field->frameInWindow();
      EXPECT_GE(at.minY(), table->frameInWindow().minY() + kSectionHeaderHeight);
      EXPECT_LE(at.maxY(), keyboardTop());
      if (section < last) RUN("toolbar next");
    }

    // Done on the last field: the keyboard's room goes and the form stands within its content.
    RUN("type www.lansare.ro");
    RUN("toolbar done");
    RUN("wait 0.5");
    EXPECT_FALSE(window()->keyboard().shown);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_GE(table->contentOffset().y, table->minContentOffset().y);
    EXPECT_LE(table->contentOffset().y, table->maxContentOffset().y) << "no offset past the end of the form";

    // At its end the form's last row ends above the tab bar, and its buttons answer.
    swipeToTheEnd();
    window()->layoutIfNeeded();
    fm::ui::Rect lastRow = table->convertRect(table->rectForRow({last, 0}), nullptr);
    EXPECT_LE(lastRow.maxY(), tabBarTop());
    RUN("tap Finalizează");
    RUN("wait 1");
    RUN("expect Câmpurile semnalate trebuie completate.");
    RUN("alert Ok");
    RUN("toolbar done");  // the first flagged field had the focus
    RUN("wait 0.5");
    swipeToTheEnd();
    RUN("tap Renunță");
    RUN("wait 0.5");
    RUN("expect Cum adaugi un pin?");
    RUN("alert Ok");
  }
}

TEST_F(AddPlaceLayoutTest, StepOnesPanelMeetsTheTabBarAndTheMapsButtonsStandAboveIt) {
  presetSignedIn();
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    launchAtHeight(height);
    RUN("idle");
    RUN("wait 3");
    RUN("tab 2");
    RUN("wait 0.5");
    RUN("alert Ok");
    ASSERT_TRUE(screen() && screen()->addLocationStep1() && screen()->mapView());
    window()->layoutIfNeeded();
    fm::ui::Rect panel = screen()->addLocationStep1()->frameInWindow();
    EXPECT_GE(panel.maxY(), tabBarTop()) << "no map between the panel and the tab bar";
    EXPECT_LE(panel.minY() + 60, tabBarTop()) << "the panel shows";
    const auto& buttons = screen()->mapView()->controlsView()->subviews();
    ASSERT_FALSE(buttons.empty());
    for (const auto& button : buttons) {
      if (button->isHidden()) continue;
      EXPECT_LE(button->frameInWindow().maxY(), panel.minY()) << "the whole button above the panel";
      EXPECT_GE(button->frameInWindow().minY(), screen()->mapView()->frameInWindow().minY());
    }
  }
}

}  // namespace
}  // namespace tk::testing
