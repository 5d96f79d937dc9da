// Who is signed in, as the booted application shows it against the reference server: a visitor
// who chose to sign in is nobody until a sign-in succeeds (also after a restart); every change of
// member redraws the account menu at once, whichever tab shows; a visitor's tabs are off at once;
// the menu's header frames a missing picture and keeps the greeting clear of it; a row that is
// off is never left highlighted.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/state/codes.h"
#include "members/drawer_cell/side_menu_table_cell.h"
#include "platform/render/renderer.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "tests/account/account_support.h"
#include "tests/scenario/scenario_fixture.h"
#include "tests/signin/sign_in_helpers.h"

namespace tk::testing {
namespace {

bool signInIsUp() {
  auto shown = std::dynamic_pointer_cast<fm::ui::NavigationController>(presentedOverApplication());
  return shown && shown->topViewController() && shown->topViewController()->kind() == "TKLoginViewController";
}

class SignedInStateTest : public SignInTest {
 protected:
  // A new e-mail account from the sign-in screen on show: its member enters as a visitor.
  void createAnEmailAccount() {
    RUN("tap Cont nou");
    RUN("wait 0.5");
    RUN("tap Prenume");
    for (const char* text : {"Mihai", "Pescaru", "mihai.pescaru@example.com", "mihai.pescaru@example.com",
                             "parola1234", "parola1234"}) {
      RUN(std::string("type ") + text);
      RUN("toolbar next");
    }
    RUN("toolbar done");
    RUN("tap Creează contul");
    RUN("idle");
  }
  // What an e-mail sign-up leaves on the phone: visiting, counted as signed in, no member record.
  static void presetVisitor() {
    ZPTManager& state = ZPTManager::sharedManager();
    state.changeIsJustVisitingTo(true);
    state.changeLoginStatusTo(LoginStatus::SignedIn);
    state.changeUpdateDateFor(UpdateKind::VisitingStart, fm::Date::now());
  }
  static std::shared_ptr<TKMyAccountSideMenuProfileView> header() { return accountMenu()->userAccountView(); }
};

// "Login" on the visiting reminder, then the phone ends the application: the next start opens
// on the sign-in screen, not on a member without a record.
TEST_F(SignedInStateTest, AVisitorWhoChoseToSignInIsNobodyUntilASignInSucceeds) {
  presetVisitor();
  boot();
  RUN("wait 1");
  RUN("expect Verificare Cont");
  RUN("alert Login");
  RUN("wait 1");
  ASSERT_TRUE(signInIsUp());
  RUN("expect-state isJustVisiting false");
  RUN("expect-state loginStatus 203");

  relaunch();
  RUN("wait 1");
  RUN("expect-state loginStatus 203");
  RUN("expect-state isJustVisiting false");
  EXPECT_TRUE(signInIsUp());
  EXPECT_FALSE(run("expect Verificare Cont").ok()) << "no reminder: nobody is visiting";
  RUN("expect-state accountGreeting \"Salut, Dorurer!\"");

  signInWith(kSeedEmail, kSeedPassword);
  RUN("wait 1");
  EXPECT_FALSE(signInIsUp());
  RUN("expect-state loginStatus 201");
  RUN("expect-state infoUser.0.username \"ionpopescu\"");
}

// Signed out from the places list, then a new e-mail account: the drawer greets nobody from
// before, and the visitor's tabs are off at once, the visitor being taken to the map and its
// reminder.
TEST_F(SignedInStateTest, AfterASignOutTheNextPersonSeesNothingOfThePreviousMember) {
  presetSignedIn();
  boot();
  RUN("wait 2");
  RUN("tab 1");
  RUN("wait 1");
  RUN("drawer right");
  RUN("wait 1");
  RUN("idle");
  RUN("expect Salut, ionpopescu!");
  ASSERT_TRUE(header()->userImageView()->image()) << "the member's picture arrived";

  RUN("tap @logoutFromAccountBtn");
  RUN("wait 1");
  ASSERT_TRUE(signInIsUp());
  // At once, under the sign-in screen.
  RUN("expect-state accountGreeting \"Salut, Dorurer!\"");
  EXPECT_TRUE(header()->userImageView()->isHidden());
  EXPECT_FALSE(header()->userImageView()->image());

  createAnEmailAccount();
  RUN("wait 1");
  RUN("expect-state isJustVisiting true");
  EXPECT_FALSE(signInIsUp());
  ASSERT_TRUE(rootTabs());
  EXPECT_EQ(rootTabs()->selectedIndex(), 0);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(rootTabs()->tabBar().items()[i]->isEnabled()) << "tab " << i;
  RUN("expect Verificare Cont");
  RUN("alert Continuă");
  EXPECT_FALSE(run("tab 1").ok());
  RUN("drawer right");
  RUN("wait 1");
  RUN("expect Salut, Dorurer!");
  EXPECT_FALSE(header()->userImageView()->image());
}

// Another member signs in over the members list: the drawer greets the new member at once,
// though the map, which used to redraw it, has not come on screen.
TEST_F(SignedInStateTest, ASignInRedrawsTheMenuAtOnceWhicheverTabShows) {
  presetSignedIn();
  boot();
  RUN("wait 2");
  RUN("tab 3");
  RUN("wait 1");
  RUN("drawer right");
  RUN("wait 1");
  RUN("idle");
  RUN("tap @logoutFromAccountBtn");
  RUN("wait 1");

  // Mihai Georgescu has no picture.
  signInWith("mihai.georgescu@example.com", kSeedPassword);
  RUN("wait 1");
  RUN("expect-state loginStatus 201");
  ASSERT_TRUE(rootTabs());
  EXPECT_EQ(rootTabs()->selectedIndex(), 3);
  RUN("expect Salut, mihaigeorgescu!");
  RUN("expect-state accountGreeting \"Salut, mihaigeorgescu!\"");
  EXPECT_FALSE(header()->pictureFrame()->isHidden());
  EXPECT_FALSE(header()->userImageView()->image()) << "not the previous member's picture";
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(rootTabs()->tabBar().items()[i]->isEnabled()) << "tab " << i;
}

// The header of a member without a picture: the empty frame the members list shows, not a black
// square, and a greeting that keeps a gap from it however long the name.
TEST_F(SignedInStateTest, AMissingPictureIsAnEmptyFrameAndTheGreetingKeepsClearOfIt) {
  presetSignedIn("mihai.georgescu@example.com", kSeedPassword);  // "profile_image": ""
  boot();
  RUN("wait 1");
  RUN("drawer right");
  RUN("wait 1");
  RUN("idle");
  auto dump = run("screen");
  ASSERT_TRUE(dump.ok());
  EXPECT_NE(dump->find("TKMyAccountSideMenuProfileView (0,0 270x64)\n"
                       "          ImageView (10,24 35x35) image 60x60\n"
                       "          ImageView (10,24 35x35)\n"
                       "          Label (53,20 197x44) \"Salut, mihaigeorgescu!\"\n"),
            std::string::npos)
      << *dump;

  const double scale = 2;
  auto near = [](const std::uint8_t* px, int r, int g, int b) {
    return std::abs(px[0] - r) <= 8 && std::abs(px[1] - g) <= 8 && std::abs(px[2] - b) <= 8;
  };
  // Inside the frame: its light fill, nothing black.
  fm::render::Bitmap shot = fm::render::renderView(*header(), scale);
  const std::uint8_t* inside =
      shot.at(static_cast<int>((10 + 17.5) * scale), static_cast<int>((24 + 17.5) * scale));
  EXPECT_TRUE(near(inside, 0xe3, 0xec, 0xec))
      << int(inside[0]) << "," << int(inside[1]) << "," << int(inside[2]);

  // A name longer than the header: the strip between the picture and the greeting stays the
  // header's own colour from top to bottom.
  ZPTManager::sharedManager().setInfoUser(fm::Value::list({fm::Value::dict(
      {{"id", 5}, {"username", "mihaialexandrugeorgescupescarulbatran"}, {"profile_image", ""}})}));
  header()->redrawTexts();
  shot = fm::render::renderView(*header(), scale);
  int written = 0;
  for (int y = static_cast<int>(20 * scale); y < static_cast<int>(64 * scale); ++y)
    for (int x = static_cast<int>(46 * scale); x < static_cast<int>(53 * scale); ++x)
      if (!near(shot.at(x, y), 0x04, 0x2e, 0x37)) ++written;
  EXPECT_EQ(written, 0) << "the greeting runs into the picture";
}

// While visiting, the rows of the member's own pages are off: a tap that lands on one selects
// nothing, so nothing stays highlighted; a row that is on opens its page and is not left
// highlighted either.
TEST_F(SignedInStateTest, ARowThatIsOffIsNeverLeftHighlighted) {
  presetVisitor();
  boot();
  RUN("wait 1");
  RUN("alert Continuă");
  RUN("drawer right");
  RUN("wait 1");
  auto table = accountMenu()->tableView();
  for (int row = 0; row <= 2; ++row) {
    SCOPED_TRACE(row);
    table->userTappedRow({0, row});
    RUN("idle");
    EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
    EXPECT_FALSE(table->cellForRow({0, row})->isSelected());
    EXPECT_FALSE(presentedOverApplication());
  }
  auto dump = run("screen");
  ASSERT_TRUE(dump.ok());
  EXPECT_EQ(dump->find("TKSideMenuTableCell (0,64 270x44) selected"), std::string::npos);
  EXPECT_EQ(dump->find("TKSideMenuTableCell (0,108 270x44) selected"), std::string::npos);

  RUN("row 0 3");
  RUN("wait 1");
  ASSERT_TRUE(presentedOverApplication());
  RUN("tap @back-arrow");
  RUN("wait 1");
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}

}  // namespace
}  // namespace tk::testing
