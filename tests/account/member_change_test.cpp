// One member signs out and another signs in on the same phone: nothing the first one searched,
// ticked or opened is left for the second.

#include <gtest/gtest.h>

#include "map/finder/side_menu_manager.h"
#include "platform/drawer/drawer_container.h"
#include "platform/ui/navigation_controller.h"
#include "tests/account/account_support.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

class MemberChangeTest : public ScenarioTest {
 protected:
  // The sign-out of the account menu, from the map tab.
  void signOut() {
    RUN("tab 0");
    RUN("drawer right");
    RUN("wait 1");
    RUN("tap @logoutFromAccountBtn");
    RUN("wait 1");
  }
  // The next member signs in on the sign-in screen the sign-out brought up.
  void signInAsMaria() {
    RUN("tap #212");
    RUN("type maria.ionescu@example.com");
    RUN("toolbar next");
    RUN(std::string("type ") + kSeedPassword);
    RUN("toolbar done");
    RUN("tap Autentificare");
    RUN("wait 2");
    RUN("expect-state loginStatus 201");
  }
  static std::size_t pushedScreens(int tab) {
    auto navigation = std::dynamic_pointer_cast<fm::ui::NavigationController>(rootTabs()->viewControllers().at(tab));
    return navigation ? navigation->viewControllers().size() : 0;
  }
};

TEST_F(MemberChangeTest, TheNextMemberFindsNoSearchTypeOrFinderTextOfThePreviousOne) {
  presetSignedIn();
  boot();
  RUN("wait 2");
  loadPlacesIfTheMapHasNot();
  RUN("map camera 45.9 24.9 7");
  RUN("wait 1");
  const std::size_t everything = ZPTManager::sharedManager().mapMarkers().size();
  ASSERT_GT(everything, 0u);

  // Ion ticks a type in the place finder and searches a member by name: the one search text
  // narrows the map too.
  RUN("drawer left");
  RUN("wait 1");
  RUN("row 0 17");
  RUN("drawer close");
  RUN("wait 1");
  RUN("tab 3");
  RUN("wait 1");
  RUN("drawer left");
  RUN("wait 1");
  RUN("tap Caută un membru");
  RUN("type Popescu");
  RUN("toolbar Caută");
  RUN("wait 1");
  ASSERT_EQ(TKLocationsMutableArray::searchString().last().text(), "Popescu");
  ASSERT_EQ(TKLocationsMutableArray::locationsType().count(), 1u);

  signOut();
  EXPECT_TRUE(TKLocationsMutableArray::searchString().isEmpty());
  EXPECT_TRUE(TKLocationsMutableArray::locationsType().isEmpty());
  signInAsMaria();

  EXPECT_TRUE(TKLocationsMutableArray::searchString().isEmpty());
  EXPECT_TRUE(TKLocationsMutableArray::locationsType().isEmpty());
  auto finder = TKSideMenuManager::sharedLocationManager();
  EXPECT_EQ(finder->searchBar()->text(), "");
  EXPECT_TRUE(finder->tableView()->indexPathsForSelectedRows().empty());
  RUN("map camera 45.9 24.9 7");
  RUN("wait 1");
  EXPECT_EQ(ZPTManager::sharedManager().mapMarkers().size(), everything);
  RUN("tab 3");
  RUN("wait 1");
  EXPECT_EQ(rootTabs()->selectedIndex(), 3);
  EXPECT_EQ(static_cast<std::size_t>(
                std::dynamic_pointer_cast<fm::ui::TableViewController>(
                    std::dynamic_pointer_cast<fm::ui::NavigationController>(rootTabs()->viewControllers().at(3))
                        ->viewControllers()
                        .front())
                    ->tableView()
                    ->numberOfRows(0)),
            TKLocationsMutableArray::friendsArray().count());
}

TEST_F(MemberChangeTest, EveryTabIsBackOnItsFirstScreenAndTheMapIsUncoveredForTheNextMember) {
  presetSignedIn();
  boot();
  RUN("wait 2");
  loadPlacesIfTheMapHasNot();

  // Ion leaves a place open on the places list and a member's page open on the members list.
  RUN("tab 1");
  RUN("wait 1");
  RUN("row 0 0");
  RUN("wait 1");
  RUN("tab 3");
  RUN("wait 1");
  RUN("row 0 0");
  RUN("wait 1");
  ASSERT_EQ(pushedScreens(1), 2u);
  ASSERT_EQ(pushedScreens(3), 2u);

  signOut();
  // The sign-in screen stays the one screen over the application while the tabs go back.
  auto signIn = std::dynamic_pointer_cast<fm::ui::NavigationController>(presentedOverApplication());
  ASSERT_TRUE(signIn);
  EXPECT_EQ(signIn->topViewController()->kind(), "TKLoginViewController");
  EXPECT_FALSE(signIn->presentedViewController());
  for (int tab = 0; tab < 4; ++tab) EXPECT_EQ(pushedScreens(tab), 1u) << "tab " << tab;

  signInAsMaria();
  EXPECT_FALSE(presentedOverApplication());
  for (int tab = 0; tab < 4; ++tab) EXPECT_EQ(pushedScreens(tab), 1u) << "tab " << tab;
  // Back on its first screen, the map closes the drawer the previous member signed out from.
  RUN("wait 1");
  auto container = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
  EXPECT_EQ(container->state(), fm::drawer::kClosed);
}

}  // namespace
}  // namespace tk::testing
