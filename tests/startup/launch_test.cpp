#include <gtest/gtest.h>

#include <optional>

#include "root/main_menu_view_controller.h"
#include "core/state/zpt_manager.h"
#include "core/util/hex_color.h"
#include "map/finder/side_menu_manager.h"
#include "map/map_screen/map_view_controller.h"
#include "map/places_list/locations_table_view_controller.h"
#include "members/account_menu/profile_view_controller.h"
#include "members/friends_list/friends_table_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/phone.h"
#include "platform/maps/service.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "submission/add_location/add_locations_view_controller.h"
#include "tests/startup/startup_fixture.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using fm::drawer::DrawerContainer;
using fm::ui::NavigationController;
using fm::ui::TabBarController;

class Launch : public tk::testing::StartupTest {
 protected:
  std::shared_ptr<DrawerContainer> root() const {
    return std::dynamic_pointer_cast<DrawerContainer>(app->window()->rootViewController());
  }
  std::shared_ptr<TabBarController> tabs() const {
    return std::dynamic_pointer_cast<TabBarController>(root()->centre());
  }
  fm::ui::ViewControllerRef tab(int i) const {
    auto nav = std::dynamic_pointer_cast<NavigationController>(tabs()->viewControllers().at(i));
    return nav ? nav->viewControllers().front() : nullptr;
  }
};

TEST_F(Launch, BuildsTheWindowTheRootAndFourTabsInOrderWithTwoDrawers) {
  launch();
  ASSERT_TRUE(app);
  auto window = app->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(fm::ui::Application::shared().keyWindow(), window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->frame(), fm::ui::Screen::main().bounds());

  ASSERT_TRUE(root());
  EXPECT_EQ(std::static_pointer_cast<void>(root()), tk::ZPTManager::sharedManager().mainTabMenu());
  ASSERT_TRUE(tabs());
  ASSERT_EQ(tabs()->viewControllers().size(), 4u);

  struct Tab {
    const char* kind;
    const char* title;
    bool drawerButtons;
  };
  const Tab expected[] = {{"TKMapViewController", "Hartă", true},
                          {"TKLocationsTableViewController", "Locații", true},
                          {"TKAddLocationsViewController", "Adaugă locație", false},
                          {"TKFriendsTableViewController", "Membri", true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i].kind);
    auto screen = tab(i);
    ASSERT_TRUE(screen) << "each tab sits in a navigation controller";
    EXPECT_EQ(screen->kind(), expected[i].kind);
    EXPECT_EQ(screen->title(), expected[i].title);
    EXPECT_TRUE(screen->tabBarItem()->image()) << "tab image from the bundle";
    auto titleView = std::dynamic_pointer_cast<fm::ui::ImageView>(screen->navigationItem().titleView());
    ASSERT_TRUE(titleView);
    EXPECT_TRUE(titleView->image()) << "the logo is in the bundle";
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem() != nullptr, expected[i].drawerButtons);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem() != nullptr, expected[i].drawerButtons);
  }

  EXPECT_EQ(root()->left(), tk::TKSideMenuManager::sharedLocationManager());
  auto account = std::dynamic_pointer_cast<tk::TKProfileViewController>(root()->right());
  ASSERT_TRUE(account);
  EXPECT_EQ(account->tableStyle(), fm::ui::TableViewStyle::Plain);
  EXPECT_EQ(std::static_pointer_cast<void>(account), tk::ZPTManager::sharedManager().accountPage());
  EXPECT_EQ(root()->state(), fm::drawer::kClosed);

  EXPECT_TRUE(fm::maps::hasServiceKey()) << "handed over at launch";
}

TEST_F(Launch, TheRootIsBuiltOnce) {
  launch();
  auto first = root();
  auto map = tab(0);
  EXPECT_EQ(tk::TKMainMenuViewController::initMainMenuController(), first);
  EXPECT_EQ(tk::TKMainMenuViewController::initMainMenuController(), first);
  EXPECT_EQ(tab(0), map) << "nothing new is made";
}

TEST_F(Launch, NavigationControllerWrapsTheControllerAsItsRoot) {
  auto screen = std::make_shared<fm::ui::ViewController>();
  auto nav = tk::TKMainMenuViewController::navigationControllerWithViewController(screen);
  ASSERT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(Launch, BarAppearanceFollowsTheSystemVersion) {
  struct Case {
    double version;
    fm::ui::StatusBarStyle statusBar;
    fm::ui::BarStyle tabBarStyle;
    std::optional<bool> tabBarTranslucent;  // none: the platform's own default on that version
    bool tabBarTinted;
  };
  const Case cases[] = {
      {6.1, fm::ui::StatusBarStyle::Default, fm::ui::TabBar().barStyle(), std::nullopt, false},
      {7.0, fm::ui::StatusBarStyle::LightContent, fm::ui::BarStyle::Black, false, true},
      {8.1, fm::ui::StatusBarStyle::LightContent, fm::ui::BarStyle::Black, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TearDown();
    SetUp();
    fm::phone::setSystemVersion(c.version);
    launch();
    EXPECT_EQ(fm::ui::Application::shared().statusBarStyle(), c.statusBar);
    auto& bar = tabs()->tabBar();
    EXPECT_EQ(bar.barStyle(), c.tabBarStyle);
    EXPECT_EQ(bar.isTranslucent(), c.tabBarTranslucent.value_or(fm::ui::TabBar().isTranslucent()));
    if (c.tabBarTinted) {
      EXPECT_EQ(bar.tintColor(), tk::colorWithHexString("38b7ae"));
    } else {
      EXPECT_NE(bar.tintColor(), tk::colorWithHexString("38b7ae"));
    }
    // Whatever the version: navigation bars and tab titles for the whole application.
    const auto& nav = fm::ui::NavigationBar::appearance();
    EXPECT_EQ(nav.tintColor, tk::colorWithHexString("076066"));
    EXPECT_EQ(nav.barStyle, fm::ui::BarStyle::Black);
    EXPECT_EQ(nav.alpha, 1.0);
    for (int i = 0; i < 4; ++i) {
      tabs()->setSelectedIndex(i);  // a tab's bar takes the look when it comes on screen
      app->window()->layoutIfNeeded();
      runloop::runUntilIdle();
      auto navigation = std::dynamic_pointer_cast<NavigationController>(tabs()->viewControllers().at(i));
      EXPECT_TRUE(navigation->navigationBar().window()) << "tab " << i;
      EXPECT_EQ(navigation->navigationBar().barStyle(), fm::ui::BarStyle::Black) << "tab " << i;
      EXPECT_EQ(navigation->navigationBar().tintColor(), tk::colorWithHexString("076066")) << "tab " << i;
      EXPECT_EQ(navigation->navigationBar().alpha(), 1.0);
    }
    EXPECT_EQ(fm::ui::TabBarItem::appearance().normalTitleColor, fm::ui::colors::lightGray());
    EXPECT_EQ(fm::ui::TabBarItem::appearance().selectedTitleColor, fm::ui::colors::white());
  }
}

TEST_F(Launch, TheDrawerButtonsToggleTheirDrawersAndComeBack) {
  launch();
  auto places = std::dynamic_pointer_cast<tk::TKLocationsTableViewController>(tab(1));
  ASSERT_TRUE(places);
  auto before = places->navigationItem().leftBarButtonItem();
  places->navigationItem().leftBarButtonItem()->press();
  runloop::advance(0.5);
  EXPECT_EQ(root()->state(), fm::drawer::kLeftOpen);
  EXPECT_NE(places->navigationItem().leftBarButtonItem(), before) << "set again when the toggle completed";
  places->navigationItem().rightBarButtonItem()->press();
  runloop::advance(1.0);
  EXPECT_EQ(root()->state(), fm::drawer::kRightOpen);
  places->navigationItem().rightBarButtonItem()->press();
  runloop::advance(0.5);
  EXPECT_EQ(root()->state(), fm::drawer::kClosed);
}

TEST_F(Launch, TheMapOffersNoFinderButtonToAVisitor) {
  tk::ZPTManager::sharedManager().changeIsJustVisitingTo(true);
  tk::ZPTManager::resetForTests();  // a restart: the state is read back from the settings
  launch();
  auto map = tab(0);
  EXPECT_FALSE(map->navigationItem().leftBarButtonItem());
  EXPECT_TRUE(map->navigationItem().rightBarButtonItem());
}

TEST_F(Launch, MotionManagerIsMadeAtFirstReadAndKept) {
  launch();
  auto first = app->motionManager();
  ASSERT_TRUE(first);
  EXPECT_EQ(app->motionManager(), first);
}

}  // namespace
