// The small helpers nothing calls yet: fonts on the console, content frames, view animations,
// the look of all bars, and ending editing anywhere in a tree.

#include <gtest/gtest.h>

#include "core/util/custom_operations.h"
#include "core/util/first_responder.h"
#include "core/util/navigation_drawings.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/window.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using fm::ui::Rect;
using tk::KWCustomOperations;

class CustomOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::log::clearCaptured();
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    window = std::make_shared<fm::ui::Window>(Rect{0, 0, 320, 568});
    view = std::make_shared<fm::ui::View>(Rect{20, 40, 100, 50});
    window->addSubview(view);
  }
  void TearDown() override {
    fm::ui::NavigationBar::appearance() = {};
    fm::ui::Toolbar::appearance() = {};
    runloop::reset();
  }
  std::shared_ptr<fm::ui::Window> window;
  std::shared_ptr<fm::ui::View> view;
};

TEST_F(CustomOperations, PrintFontsListsEachFamilyWithItsFontsIndented) {
  KWCustomOperations::printFonts();
  const std::vector<std::string> lines = fm::log::captured();
  ASSERT_FALSE(lines.empty());
  std::size_t families = 0;
  std::string family;
  for (const std::string& line : lines) {
    if (line.rfind("  ", 0) == 0) {
      ASSERT_FALSE(family.empty()) << "a font before any family: " << line;
      EXPECT_TRUE(fm::ui::Font(line.substr(2), 12).isKnownName()) << line;
    } else {
      family = line;
      ++families;
      EXPECT_FALSE(fm::ui::Font::fontNamesForFamilyName(family).empty()) << family;
    }
  }
  EXPECT_EQ(families, fm::ui::Font::familyNames().size());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  Arial-BoldMT"), lines.end());
}

TEST_F(CustomOperations, TheContentFrameSwapsItsSidesInLandscape) {
  using fm::ui::InterfaceOrientation;
  const std::pair<InterfaceOrientation, Rect> cases[] = {
      {InterfaceOrientation::Portrait, {7, 0, 100, 50}},
      {InterfaceOrientation::PortraitUpsideDown, {7, 0, 100, 50}},
      {InterfaceOrientation::LandscapeLeft, {7, 0, 50, 100}},
      {InterfaceOrientation::LandscapeRight, {7, 0, 50, 100}},
  };
  for (const auto& [orientation, expected] : cases)
    EXPECT_EQ(KWCustomOperations::calculateFrameForContent(*view, orientation, 7), expected);
}

TEST_F(CustomOperations, FadingOutRemovesTheViewAtTheEndAndFadingInShowsIt) {
  KWCustomOperations::fadeView(view, 1, true);
  runloop::advance(0.5);
  EXPECT_GT(view->presentationAlpha(), 0.0);
  EXPECT_LT(view->presentationAlpha(), 1.0);
  EXPECT_EQ(view->superview(), window.get()) << "still there halfway";
  runloop::advance(0.6);
  EXPECT_EQ(view->superview(), nullptr);

  auto shown = std::make_shared<fm::ui::View>(Rect{0, 0, 10, 10});
  window->addSubview(shown);
  KWCustomOperations::animateView(shown, KWCustomOperations::kFadeAnimation);
  EXPECT_LT(shown->presentationAlpha(), 0.01) << "starts transparent";
  runloop::advance(KWCustomOperations::kAnimationTime + 0.1);
  EXPECT_DOUBLE_EQ(shown->presentationAlpha(), 1.0);
  EXPECT_EQ(shown->superview(), window.get());
}

TEST_F(CustomOperations, SlidingMovesTheViewAndRemovesItOnlyWhenAsked) {
  KWCustomOperations::animateView(view, KWCustomOperations::kSlideAnimation);
  EXPECT_GE(view->presentationFrame().x(), 320.0) << "starts at the right edge";
  runloop::advance(KWCustomOperations::kAnimationTime + 0.1);
  EXPECT_EQ(view->presentationFrame(), (Rect{20, 40, 100, 50}));
  EXPECT_EQ(view->superview(), window.get());

  KWCustomOperations::tweenView(view, {-100, 40, 100, 50}, 1, true);
  runloop::advance(0.5);
  EXPECT_EQ(view->superview(), window.get());
  runloop::advance(0.6);
  EXPECT_EQ(view->superview(), nullptr);

  KWCustomOperations::animateView(nullptr, KWCustomOperations::kFadeAnimation);  // nothing to do
  auto other = std::make_shared<fm::ui::View>(Rect{1, 2, 3, 4});
  KWCustomOperations::animateView(other, 7);
  EXPECT_EQ(other->frame(), (Rect{1, 2, 3, 4})) << "an unknown animation leaves the view alone";
  EXPECT_EQ(fm::ui::runningAnimationCount(), 0);
}

TEST_F(CustomOperations, BarColoursReachEveryBarThatComesIntoAWindow) {
  const fm::Color teal = tk::colorWithHexString("076066");
  tk::changeColorTo(teal);
  tk::changeTitleColorTo(fm::Color::white(), "Arial-BoldMT", 19);
  auto bar = std::make_shared<fm::ui::NavigationBar>();
  auto toolbar = std::make_shared<fm::ui::Toolbar>();
  window->addSubview(bar);
  window->addSubview(toolbar);
  EXPECT_EQ(bar->tintColor(), teal);
  EXPECT_EQ(bar->barStyle(), fm::ui::BarStyle::Black);
  EXPECT_EQ(bar->titleColor(), fm::Color::white());
  EXPECT_EQ(bar->titleFont(), fm::ui::Font::withName("Arial-BoldMT", 19));
  EXPECT_EQ(toolbar->tintColor(), teal);
  EXPECT_EQ(toolbar->barStyle(), fm::ui::BarStyle::Black);

  auto own = std::make_shared<fm::ui::Toolbar>();
  own->setBarStyle(fm::ui::BarStyle::Default);
  window->addSubview(own);
  EXPECT_EQ(own->barStyle(), fm::ui::BarStyle::Default) << "what a bar set itself stays";
}

TEST_F(CustomOperations, TheFirstResponderAnywhereInTheTreeResigns) {
  auto box = std::make_shared<fm::ui::View>(Rect{0, 0, 300, 100});
  auto field = std::make_shared<fm::ui::TextField>(Rect{10, 10, 200, 30});
  box->addSubview(std::make_shared<fm::ui::View>(Rect{0, 0, 5, 5}));
  box->addSubview(field);
  view->addSubview(box);
  EXPECT_FALSE(tk::findAndResignFirstResponder(*window)) << "nobody edits yet";
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_TRUE(tk::findAndResignFirstResponder(*window));
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_FALSE(tk::findAndResignFirstResponder(*window));
  tk::test();  // does nothing, and says so
}

}  // namespace
