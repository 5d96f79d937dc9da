#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/log.h"
#include "platform/ui/ui.h"

namespace fm::drawer {
namespace {

using ui::Point;
using ui::Rect;

// Listens to the container's notification and keeps the event numbers in order.
struct Listener {
  std::vector<int> events;
};

class DrawerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatch::runloop::setClockMode(dispatch::runloop::ClockMode::Manual);
    dispatch::runloop::reset();
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    ui::NotificationCenter::defaultCenter().reset();
    log::setEcho(false);
    centre = std::make_shared<ui::ViewController>();
    left = std::make_shared<ui::ViewController>();
    right = std::make_shared<ui::ViewController>();
    drawer = DrawerContainer::make(centre, left, right);
    window = std::make_shared<ui::Window>();
    window->setRootViewController(drawer);
    window->makeKeyAndVisible();
    observe(listener);
  }
  void TearDown() override {
    dispatch::runloop::runUntilIdle();
    dispatch::runloop::reset();
    ui::Application::shared().reset();
  }
  void observe(const std::shared_ptr<Listener>& l) {
    ui::NotificationCenter::defaultCenter().addObserver(
        l, kStateNotification, drawer.get(), [raw = l.get()](const ui::Notification& n) {
          raw->events.push_back(static_cast<int>(n.userInfo[kEventKey].intValue()));
        });
  }
  static void advance(double s) { dispatch::runloop::advance(s); }
  double centreX() { return drawer->centreContainer()->frame().x(); }

  std::shared_ptr<ui::ViewController> centre, left, right;
  std::shared_ptr<DrawerContainer> drawer;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(DrawerTest, TogglesMoveThroughTheStatesWithEventsAndCompletions) {
  struct Step {
    std::string what;
    std::function<void(int*)> act;
    int state;
    std::vector<int> events;
    double centreX;
  };
  std::vector<Step> steps = {
      {"open left",
       [&](int* done) { drawer->toggleLeft([done] { ++*done; }); },
       kLeftOpen,
       {kWillOpen, kDidOpen},
       270},
      {"close left",
       [&](int* done) { drawer->toggleLeft([done] { ++*done; }); },
       kClosed,
       {kWillClose, kDidClose},
       0},
      {"open right",
       [&](int* done) { drawer->toggleRight([done] { ++*done; }); },
       kRightOpen,
       {kWillOpen, kDidOpen},
       -270},
      {"right to left",
       [&](int* done) { drawer->toggleLeft([done] { ++*done; }); },
       kLeftOpen,
       {kWillClose, kDidClose, kWillOpen, kDidOpen},
       270},
      {"close",
       [&](int* done) { drawer->setState(kClosed, [done] { ++*done; }); },
       kClosed,
       {kWillClose, kDidClose},
       0},
      {"close when closed",
       [&](int* done) { drawer->setState(kClosed, [done] { ++*done; }); },
       kClosed,
       {},
       0},
  };
  for (const auto& s : steps) {
    int done = 0;
    listener->events.clear();
    s.act(&done);
    advance(DrawerContainer::kMaxAnimationDuration * 2);
    EXPECT_EQ(done, 1) << s.what;
    EXPECT_EQ(drawer->state(), s.state) << s.what;
    EXPECT_EQ(listener->events, s.events) << s.what;
    EXPECT_EQ(centreX(), s.centreX) << s.what;
  }
}

TEST_F(DrawerTest, MovesTakeTwoTenthsOfASecondOnTheClock) {
  bool done = false;
  drawer->toggleRight([&] { done = true; });
  EXPECT_EQ(listener->events, (std::vector<int>{kWillOpen}));
  EXPECT_EQ(drawer->state(), kClosed);
  advance(0.1);
  double midway = drawer->centreContainer()->presentationFrame().x();
  EXPECT_LT(midway, 0);
  EXPECT_GT(midway, -270);
  advance(0.099);
  EXPECT_FALSE(done);
  advance(0.001);
  EXPECT_TRUE(done);
  EXPECT_EQ(drawer->state(), kRightOpen);
  EXPECT_EQ(listener->events, (std::vector<int>{kWillOpen, kDidOpen}));
}

TEST_F(DrawerTest, LooksAsTheContainerShould) {
  drawer->toggleLeft();
  advance(0.2);
  window->layoutIfNeeded();
  const auto& layer = drawer->centreContainer()->layer();
  EXPECT_EQ(layer.shadowRadius, 10);
  EXPECT_EQ(layer.shadowOpacity, 0.75);
  EXPECT_EQ(left->view()->frameInWindow(), (Rect{0, 0, 270, 568}));
  EXPECT_EQ(centre->view()->frameInWindow(), (Rect{270, 0, 320, 568}));
  EXPECT_TRUE(right->view()->superview()->isHidden());
}

TEST_F(DrawerTest, TapOnTheCentreClosesAnOpenDrawer) {
  int centreTaps = 0;
  centre->view()->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([&](ui::TapGestureRecognizer&) { ++centreTaps; }));
  window->tapAt({160, 300});
  EXPECT_EQ(centreTaps, 1);  // closed: the centre gets its taps
  drawer->toggleRight();
  advance(0.2);
  listener->events.clear();
  window->tapAt({20, 300});  // the part of the centre still showing
  advance(0.2);
  EXPECT_EQ(drawer->state(), kClosed);
  EXPECT_EQ(listener->events, (std::vector<int>{kWillClose, kDidClose}));
  EXPECT_EQ(centreTaps, 1);
  // A tap in the open drawer is the drawer's own.
  drawer->toggleRight();
  advance(0.2);
  window->tapAt({300, 300});
  EXPECT_EQ(drawer->state(), kRightOpen);
}

TEST_F(DrawerTest, AnObserverRegisteredTwiceHearsEachEventOnce) {
  observe(listener);
  observe(listener);
  drawer->toggleLeft();
  advance(0.2);
  EXPECT_EQ(listener->events, (std::vector<int>{kWillOpen, kDidOpen}));
  // An observer that went away hears nothing and harms nothing.
  {
    auto other = std::make_shared<Listener>();
    observe(other);
  }
  drawer->toggleLeft();
  advance(0.2);
  EXPECT_EQ(listener->events, (std::vector<int>{kWillOpen, kDidOpen, kWillClose, kDidClose}));
}

TEST_F(DrawerTest, ANewLeftDrawerTakesThePlaceOfTheOldOne) {
  auto finder = std::make_shared<ui::ViewController>();
  drawer->toggleLeft();
  advance(0.2);
  drawer->setLeft(finder);
  EXPECT_EQ(drawer->left(), finder);
  EXPECT_EQ(finder->parent(), drawer);
  EXPECT_EQ(left->parent(), nullptr);
  EXPECT_EQ(left->viewIfLoaded()->superview(), nullptr);
  EXPECT_EQ(finder->view()->frameInWindow(), (Rect{0, 0, 270, 568}));
  EXPECT_EQ(finder->appearanceState(), ui::AppearanceState::Appeared);
  EXPECT_EQ(drawer->state(), kLeftOpen);
  // No left drawer at all: the open one closes and opening it does nothing.
  drawer->setLeft(nullptr);
  advance(0.2);
  EXPECT_EQ(drawer->state(), kClosed);
  bool done = false;
  drawer->toggleLeft([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(drawer->state(), kClosed);
}

TEST_F(DrawerTest, ReversingAMoveHalfwayEndsTheFirstAndRunsBothCompletions) {
  std::vector<std::string> done;
  drawer->toggleLeft([&] { done.push_back("open"); });
  advance(0.1);
  drawer->toggleLeft([&] { done.push_back("close"); });
  advance(0.4);
  EXPECT_EQ(done, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(drawer->state(), kClosed);
  EXPECT_EQ(listener->events, (std::vector<int>{kWillOpen, kDidOpen, kWillClose, kDidClose}));
  // An unknown state changes nothing; its completion still runs.
  bool ran = false;
  drawer->setState(7, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(drawer->state(), kClosed);
}

TEST_F(DrawerTest, TheCentresScreensFindTheContainerAsTheirParent) {
  auto tabs = std::make_shared<ui::TabBarController>();
  auto screen = std::make_shared<ui::ViewController>();
  tabs->setViewControllers({std::make_shared<ui::NavigationController>(screen)});
  auto root = DrawerContainer::make(tabs, left, nullptr);
  EXPECT_EQ(screen->tabBarController()->parent(), root);
  bool done = false;
  root->toggleRight([&] { done = true; });  // no right drawer
  EXPECT_TRUE(done);
  EXPECT_EQ(root->state(), kClosed);
}

}  // namespace
}  // namespace fm::drawer
