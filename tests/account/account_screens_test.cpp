// The account screens' rules on the booted application: the menu's rows while visiting, the
// greeting, the badge, the notification rows' colours, the empty state, quick pulls, and the
// information pages' ways back.

#include <gtest/gtest.h>

#include "core/state/codes.h"
#include "core/util/hex_color.h"
#include "members/drawer_cell/side_menu_table_cell.h"
#include "members/info_pages/about_page_view_controller.h"
#include "members/info_pages/terms_of_conditions_view_controller.h"
#include "members/login/login_view_controller.h"
#include "members/notifications/notifications_table_view_cell.h"
#include "platform/foundation/calendar.h"
#include "platform/ui/colors.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_view.h"
#include "tests/account/account_support.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

std::shared_ptr<TKSideMenuTableCell> menuRow(int row) {
  return std::dynamic_pointer_cast<TKSideMenuTableCell>(accountMenu()->tableView()->cellForRow({0, row}));
}

TEST(AccountGreeting, NamesTheMemberOrTheGuest) {
  struct Case {
    fm::Value member;
    bool visiting;
    const char* greeting;
  } cases[] = {
      {fm::Value::dict({{"username", "Ion Popescu"}}), false, "Salut, Ion Popescu!"},
      {fm::Value::dict({{"username", "Ion Popescu"}}), true, "Salut, Dorurer!"},
      {fm::Value::dict({{"username", ""}}), false, "Salut, Dorurer!"},
      {fm::Value::dict({{"username", fm::Value::null()}}), false, "Salut, Dorurer!"},
      {fm::Value::dict({{"email", "a@b.ro"}}), false, "Salut, Dorurer!"},
      {fm::Value(), false, "Salut, Dorurer!"},
  };
  for (const auto& c : cases) EXPECT_EQ(greetingFor(c.member, c.visiting), c.greeting) << c.member.description();
}

TEST_F(ScenarioTest, VisitingTurnsOffTheFirstThreeRowsUntilTheNextRedraw) {
  presetSignedIn();
  ZPTManager::sharedManager().changeIsJustVisitingTo(true);
  boot();
  RUN("wait 1");
  // The map reminds a visiting member to confirm the account first.
  RUN("expect Verificare Cont");
  RUN("alert Continuă");
  RUN("drawer right");
  RUN("wait 1");
  RUN("expect Salut, Dorurer!");
  for (int row = 0; row < 5; ++row) {
    auto cell = menuRow(row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->cellTitle()->isEnabled(), row > 2) << row;
    EXPECT_EQ(cell->isUserInteractionEnabled(), row > 2) << row;
  }
  EXPECT_FALSE(run("row 0 0").ok());
  (void)run("tap Notificări");
  RUN("wait 1");
  EXPECT_FALSE(presentedOverApplication());
  // Even selected from code, an off row opens nothing.
  accountMenu()->didSelectRow(*accountMenu()->tableView(), {0, 1});
  EXPECT_FALSE(presentedOverApplication());

  RUN("tap Termeni și condiții");
  RUN("wait 1");
  ASSERT_TRUE(presentedOverApplication());
  RUN("tap @back-arrow");
  RUN("wait 1");
  // Back on the map while still visiting: the reminder again, and the drawer closed under it.
  RUN("expect Verificare Cont");
  RUN("alert Continuă");
  EXPECT_FALSE(run("expect Salut, Dorurer!").ok());

  ZPTManager::sharedManager().changeIsJustVisitingTo(false);
  for (int row = 0; row < 3; ++row) {
    auto cell = menuRow(row);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->isUserInteractionEnabled()) << row;
  }
  accountMenu()->redrawTexts();
  RUN("drawer right");
  RUN("wait 1");
  RUN("expect Salut, ionpopescu!");
  for (int row = 0; row < 5; ++row) {
    EXPECT_TRUE(menuRow(row)->cellTitle()->isEnabled()) << row;
    EXPECT_TRUE(menuRow(row)->isUserInteractionEnabled()) << row;
  }
  RUN("tap Profilul meu");
  RUN("wait 1");
  auto page = std::dynamic_pointer_cast<fm::ui::NavigationController>(presentedOverApplication());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->topViewController()->kind(), "TKFriendDetailViewController");
  RUN("expect-state isFromRightSideMenu true");
}

TEST_F(ScenarioTest, TheHeaderLaysOutWithAndWithoutAPicture) {
  presetSignedIn();
  boot();
  RUN("wait 1");
  auto header = accountMenu()->userAccountView();
  ASSERT_TRUE(header);
  const double top = 20;  // system version 7

  // With a "profile_image" text the picture sits in its frame, and the greeting starts a gap to
  // its right, so no name runs into it.
  ZPTManager::sharedManager().setInfoUser(
      fm::Value::list({fm::Value::dict({{"username", "Ana"}, {"profile_image", serverAddress() + "/nu.png"}})}));
  header->redrawTexts();
  EXPECT_FALSE(header->userImageView()->isHidden());
  EXPECT_FALSE(header->pictureFrame()->isHidden());
  EXPECT_EQ(header->userImageView()->frame(), fm::ui::Rect(10, top + 4, 35, 35));
  EXPECT_EQ(header->pictureFrame()->frame(), header->userImageView()->frame());
  EXPECT_EQ(header->userWelcomeMessage()->frame(), fm::ui::Rect(53, top, 197, 44));
  EXPECT_GE(header->userWelcomeMessage()->frame().minX(), header->userImageView()->frame().maxX() + 8);
  EXPECT_EQ(header->userWelcomeMessage()->text(), "Salut, Ana!");

  ZPTManager::sharedManager().setInfoUser(fm::Value::list({fm::Value::dict({{"username", "Ana"}})}));
  header->redrawTexts();
  EXPECT_TRUE(header->userImageView()->isHidden());
  EXPECT_TRUE(header->pictureFrame()->isHidden());
  EXPECT_EQ(header->userWelcomeMessage()->frame(), fm::ui::Rect(10, top, 240, 44));
}

TEST_F(ScenarioTest, TheNotificationsRowHoldsOneBadgeThatNeverShows) {
  presetSignedIn();
  boot();
  RUN("wait 1");
  for (int i = 0; i < 3; ++i) accountMenu()->redrawTexts();
  RUN("drawer right");
  RUN("wait 1");
  auto row = menuRow(TKProfileViewController::kNotificationsRow);
  ASSERT_TRUE(row && row->notification());
  int badges = 0;
  for (const auto& view : row->subviews())
    if (std::dynamic_pointer_cast<TKNotificationView>(view)) ++badges;
  EXPECT_EQ(badges, 1);
  EXPECT_TRUE(row->notification()->bgImageView()->isHidden());
  EXPECT_TRUE(row->notification()->notificationNumber()->isHidden());
  EXPECT_FALSE(menuRow(0)->notification());
}

// The seeded member, signed in, opens the notifications from the account drawer.
class NotificationsTest : public ScenarioTest {
 protected:
  void signInAndOpenTheNotifications() {
    presetSignedIn();
    boot();
    RUN("wait 1");
    RUN("drawer right");
    RUN("wait 1");
    RUN("tap Notificări");
    RUN("wait 1");
  }
};

TEST_F(NotificationsTest, NotificationRowsAlternateTheirBackgrounds) {
  signInAndOpenTheNotifications();
  auto list = TKNotificationsTableViewController::current();
  ASSERT_TRUE(list);
  for (int row = 0; row < 4; ++row) {
    auto cell = std::dynamic_pointer_cast<TKNotificationsTableViewCell>(list->tableView()->cellForRow({0, row}));
    ASSERT_TRUE(cell) << row;
    EXPECT_EQ(cell->contentView()->backgroundColor(),
              row % 2 == 0 ? colorWithHexString("f0f0f0") : fm::ui::colors::white())
        << row;
  }
  EXPECT_FALSE(list->emptyStateLabel());
}

TEST_F(ScenarioTest, TheEmptyStateShowsOnlyAfterASuccessfulReply) {
  presetSignedIn();
  // Nothing on the server is newer than this: the reply is a valid, empty list.
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Notifications, fm::calendar::dateFrom(1, 1, 2030));
  boot();
  RUN("wait 1");
  RUN("drawer right");
  RUN("wait 1");

  stopServer();
  RUN("tap Notificări");
  RUN("wait 1");
  auto list = TKNotificationsTableViewController::current();
  ASSERT_TRUE(list);
  RUN("expect-log error ");
  RUN("expect-state notificationsRows 0");
  EXPECT_FALSE(list->emptyStateLabel());
  EXPECT_FALSE(list->tableView()->backgroundView());
  RUN("expect Probleme cu conexiunea la internet.");
  RUN("alert Ok");

  restartServer();
  RUN("pull");
  RUN("wait 1");
  ASSERT_TRUE(list->emptyStateLabel());
  EXPECT_EQ(list->emptyStateLabel()->text(), TKNotificationsTableViewController::kEmptyStateText);
  EXPECT_TRUE(list->tableView()->backgroundView());
  RUN("expect Momentan nu aveți nici o notificare. Reveniți mai târziu.");
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
}

TEST_F(NotificationsTest, TwoQuickPullsStoreEachNotificationOnce) {
  signInAndOpenTheNotifications();
  RUN("expect-state notificationsRows 8");
  // The notifications date is now the phone's day: send everything again.
  ZPTManager::sharedManager().changeUpdateDateFor(UpdateKind::Notifications, fm::calendar::dateFrom(1, 1, 2010));
  auto list = TKNotificationsTableViewController::current();
  // The control takes one pull at a time; the second quick one reaches the list directly.
  list->refreshControl()->pull();
  list->refreshView();
  RUN("wait 1");
  EXPECT_EQ(requestsTo("/mobileApi/users/getUserNotifications"), 3);
  RUN("expect-state notificationsRows 8");
  EXPECT_EQ(TKCoreData::bringNotifications().count(), 8u);
  EXPECT_EQ(list->refreshControl()->title().rfind("Ultimul update  ", 0), 0u);
}

// Pushed on the sign-in screen's navigation, the terms page goes back to that screen, whatever
// the sign-in status says: 203 on a phone nobody is signed in on and after a visitor chose to
// sign in from the reminder, 201 when the sign-in screen is brought over a signed-in member.
TEST_F(ScenarioTest, TheTermsPageGoesBackTheWayItCame) {
  enum class Way { NobodySignedIn, VisitorChoseLogin, OverASignedInMember };
  const struct {
    Way way;
    int status;
  } cases[] = {{Way::NobodySignedIn, LoginStatus::SignedOut},
               {Way::VisitorChoseLogin, LoginStatus::SignedOut},
               {Way::OverASignedInMember, LoginStatus::SignedIn}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.way));
    if (c.way != Way::NobodySignedIn) {
      presetSignedIn();
      if (c.way == Way::VisitorChoseLogin) ZPTManager::sharedManager().changeIsJustVisitingTo(true);
    }
    launch();
    RUN("wait 1");
    if (c.way == Way::VisitorChoseLogin) {
      RUN("expect Verificare Cont");
      RUN("alert Login");
      RUN("wait 1");
    } else if (c.way == Way::OverASignedInMember) {
      RUN("signin");
      RUN("wait 1");
    }
    EXPECT_EQ(ZPTManager::sharedManager().loginStatus(), c.status);
    auto signIn = std::dynamic_pointer_cast<fm::ui::NavigationController>(presentedOverApplication());
    ASSERT_TRUE(signIn);
    ASSERT_EQ(signIn->topViewController()->kind(), "TKLoginViewController");
    auto terms = TKTermsOfConditionsViewController::initWithNibName();
    signIn->pushViewController(terms, true);
    RUN("wait 1");
    terms->backButtonPressed();
    RUN("wait 1");
    RUN("expect-log loginStatus " + std::to_string(c.status));
    EXPECT_EQ(presentedOverApplication(), signIn);
    EXPECT_EQ(signIn->topViewController()->kind(), "TKLoginViewController");
    EXPECT_EQ(signIn->viewControllers().size(), 1u);
  }
}

TEST_F(ScenarioTest, TheTermsTextIsShorterOnAScreenThatIsNot568High) {
  for (double height : {568.0, 480.0}) {
    options.screenHeight = height;
    presetSignedIn();
    boot();
    RUN("wait 1");
    auto terms = TKTermsOfConditionsViewController::initWithNibName();
    terms->view();
    ASSERT_TRUE(terms->textView()) << height;
    EXPECT_EQ(terms->textView()->frame().height(), height == 568 ? 480 : 380) << height;
    relaunch();
  }
}

// The terms are read by scrolling their text view: however far a member swipes, the last line
// drawn in the page's font comes into view, on either screen.
TEST_F(ScenarioTest, TheTermsCanBeReadToTheirEnd) {
  presetSignedIn();
  for (double height : {568.0, 480.0}) {
    launchAtHeight(height);
    RUN("wait 1");
    RUN("drawer right");
    RUN("wait 1");
    RUN("tap Termeni și condiții");
    RUN("wait 1");
    auto terms = std::dynamic_pointer_cast<fm::ui::NavigationController>(presentedOverApplication());
    ASSERT_TRUE(terms) << height;
    auto page = std::dynamic_pointer_cast<TKTermsOfConditionsViewController>(terms->topViewController());
    ASSERT_TRUE(page && page->textView()) << height;
    auto text = page->textView();
    RUN("swipe up");  // the terms are longer than the page
    for (int i = 0; i < 20 && run("swipe up").ok(); ++i) {
    }
    RUN("wait 1");
    fm::ui::EdgeInsets inset = text->textContainerInset();
    double width = text->bounds().width() - inset.left - inset.right - 2 * fm::ui::TextView::kLinePadding;
    double drawn = fm::ui::measureText(text->text(), text->font(), width, fm::ui::LineBreakMode::WordWrap).height;
    EXPECT_GE(text->contentOffset().y + text->bounds().height(), inset.top + drawn) << height;
    EXPECT_NE(text->text().find("7. Schimbări"), std::string::npos);
    EXPECT_EQ(fm::ui::Screen::main().bounds().height(), height);
  }
}

// The about page fits the screen it is on: pushed from the sign-in screen, its text and its
// button back stand whole between the bar and the screen's bottom, and the button takes the
// member back; opened from the menu it has no button. On both phone heights.
TEST_F(ScenarioTest, TheAboutPageShowsWholeOnBothScreens) {
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    launchAtHeight(height);
    RUN("wait 1");
    RUN("tap Despre aplicație");
    RUN("wait 1");
    auto signIn = std::dynamic_pointer_cast<fm::ui::NavigationController>(presentedOverApplication());
    ASSERT_TRUE(signIn);
    auto about = std::dynamic_pointer_cast<TKAboutPageViewController>(signIn->topViewController());
    ASSERT_TRUE(about && about->backToLoginVC && about->aboutText);
    fm::ui::Rect page = about->view()->frameInWindow();
    fm::ui::Rect text = about->aboutText->frameInWindow();
    fm::ui::Rect button = about->backToLoginVC->frameInWindow();
    EXPECT_GE(page.minY(), signIn->navigationBar().frameInWindow().maxY());
    EXPECT_LE(page.maxY(), height);
    EXPECT_GE(text.minY(), page.minY());
    EXPECT_LE(text.maxY(), button.minY()) << "the button stands below the text";
    EXPECT_LE(button.maxY(), page.maxY()) << "the button shows whole";
    double drawn = fm::ui::measureText(about->aboutText->text(), about->aboutText->font(), text.width(),
                                       fm::ui::LineBreakMode::WordWrap).height;
    EXPECT_GE(text.height(), drawn) << "the text is not cut";
    RUN("tap Înapoi la autentificare");
    RUN("wait 1");
    EXPECT_EQ(signIn->topViewController()->kind(), "TKLoginViewController");
  }
}

}  // namespace
}  // namespace tk::testing
