// A seeded member with notifications opens the account drawer, reads the notifications, opens a
// notification's place and comes back, reads the terms and the about page, and signs out; the
// next member's notifications start from 1 January 2010 again.

#include <gtest/gtest.h>

#include "members/login/login_view_controller.h"
#include "platform/foundation/calendar.h"
#include "platform/ui/navigation_controller.h"
#include "tests/account/account_support.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

constexpr const char* kNotificationsPath = "/mobileApi/users/getUserNotifications";

TEST_F(ScenarioTest, AMemberReadsNotificationsOpensAPlaceReadsThePagesAndSignsOut) {
  presetSignedIn();
  boot();
  RUN("wait 2");
  loadPlacesIfTheMapHasNot();

  RUN("drawer right");
  RUN("wait 1");
  RUN("expect Salut, ionpopescu!");
  RUN("expect Profilul meu");

  // The notifications: asked at the opening, stored, shown newest first.
  RUN("tap Notificări");
  RUN("wait 1");
  RUN("expect-state notificationsRows 8");
  EXPECT_EQ(requestsTo(kNotificationsPath), 1);
  RUN("expect A comentant la Râul Someșul Cald.");
  RUN("expect Daniel Mocanu");
  RUN("expect 08.07.2024");
  EXPECT_GE(ZPTManager::sharedManager().notificationsUpdate().seconds, fm::calendar::dateFrom(1, 6, 2014).seconds);

  // The newest (a comment at place 151) opens its place on the notifications' navigation.
  RUN("row 0 0");
  RUN("wait 1");
  auto list = TKNotificationsTableViewController::current();
  ASSERT_TRUE(list);
  auto top = list->navigationController()->topViewController();
  ASSERT_EQ(top->kind(), "TKLocationDetailViewController");
  RUN("expect-state isFromRightSideMenu true");
  // In the account area the place offers no drawer button: the drawers lie under the account
  // navigation.
  EXPECT_FALSE(top->navigationItem().rightBarButtonItem());
  list->navigationController()->popViewController(true);
  RUN("wait 1");
  RUN("expect-state notificationsRows 8");

  // Back to the open drawer, the window sliding from the right.
  RUN("tap @back-arrow");
  RUN("wait 1");
  RUN("expect-state isFromRightSideMenu false");
  RUN("expect-state isTimeToCloseRightMenuViewController false");
  EXPECT_FALSE(presentedOverApplication());
  RUN("expect Salut, ionpopescu!");

  RUN("tap Termeni și condiții");
  RUN("wait 1");
  RUN("expect Termeni și condiții");
  RUN("expect 4. Pescuit responsabil");
  RUN("tap @back-arrow");
  RUN("wait 1");
  RUN("expect-log loginStatus 201");
  EXPECT_FALSE(presentedOverApplication());

  RUN("tap Despre aplicație");
  RUN("wait 1");
  RUN("expect Despre Trelvik");
  RUN("tap @back-arrow");
  RUN("wait 1");
  EXPECT_FALSE(presentedOverApplication());

  // Sign-out: the sign-in screen slides in from the bottom over everything.
  RUN("tap @logoutFromAccountBtn");
  RUN("wait 1");
  RUN("expect-state loginStatus 203");
  RUN("expect-state isJustVisiting false");
  RUN("expect-state infoUser null");
  RUN("expect-state isTimeToCloseRightMenuViewController true");
  RUN("expect-state notificationsUpdate \"2010-01-01 00:00:00\"");
  EXPECT_EQ(TKCoreData::bringNotifications().count(), 0u);
  auto signIn = std::dynamic_pointer_cast<fm::ui::NavigationController>(presentedOverApplication());
  ASSERT_TRUE(signIn);
  EXPECT_EQ(signIn->topViewController()->kind(), "TKLoginViewController");
  auto run_screen = run("screen");
  ASSERT_TRUE(run_screen.ok());
  EXPECT_NE(run_screen.value().find("transition push from-bottom 0.3s ease-in-ease-out"), std::string::npos);

  // The next member on this phone: every notification since 2010 comes again. Had the date not
  // gone back, the member's notifications from before the phone's day would stay on the server.
  presetSignedIn("maria.ionescu@example.com", kSeedPassword);
  signIn->dismiss(false);
  RUN("wait 1");
  // Back on the map, the drawer the member signed out from has closed.
  RUN("expect-log zice CA AR TREBUI SA FIE MENIUL INCHIS");
  EXPECT_FALSE(run("expect Notificări").ok());
  RUN("drawer right");
  RUN("wait 1");
  RUN("expect Salut, mariaionescu!");
  RUN("tap Notificări");
  RUN("wait 1");
  RUN("expect-state notificationsRows 8");
  EXPECT_EQ(requestsTo(kNotificationsPath), 2);
}

}  // namespace
}  // namespace tk::testing
