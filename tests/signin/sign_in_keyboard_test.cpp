// The sign-in and account-creation screens on both phone heights: the sign-in block stands below
// the status bar, and while the keyboard is up the field being typed in, and on the sign-in
// screen the button that sends it, stay in view above the keyboard and its toolbar.

#include "core/state/codes.h"
#include "core/state/zpt_manager.h"
#include "platform/ui/screen.h"
#include "tests/signin/sign_in_helpers.h"

namespace tk::testing {
namespace {

class KeyboardTest : public SignInTest {
 protected:
  // The sign-in screen on a phone of that height.
  void bootAtHeight(double height) {
    launchAtHeight(height);
    RUN("signin");
    RUN("wait 0.5");
    ASSERT_EQ(window()->bounds().height(), height);
  }
  // A view shows whole between `top` and the keyboard, as drawn.
  static void expectShownAboveKeyboard(const fm::ui::View& view, double top, const std::string& what) {
    window()->layoutIfNeeded();
    fm::ui::Rect at = view.frameInWindow();
    EXPECT_GE(at.minY(), top) << what;
    EXPECT_LE(at.maxY(), keyboardTop()) << what;
  }
};

// The sign-in block is centred on the screen, but never starts under the status bar: where it
// fits it stands as it always has, and on the 480-point phone it stands just below the bar, whole.
TEST_F(KeyboardTest, TheSignInBlockStandsBelowTheStatusBarOnBothHeights) {
  struct Case {
    double height;
    double top;
  } cases[] = {{568, (568 - 452 - 20) / 2.0}, {480, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    bootAtHeight(c.height);
    auto screen = loginScreen();
    ASSERT_TRUE(screen);
    window()->layoutIfNeeded();
    EXPECT_EQ(screen->pageBody()->frameInWindow(), (fm::ui::Rect{20, c.top, 280, 452}));
    for (const auto& part : screen->pageBody()->subviews()) {
      fm::ui::Rect at = part->frameInWindow();
      EXPECT_GE(at.minY(), fm::ui::statusBarHeight()) << part->kind() << " " << part->text();
      EXPECT_LE(at.maxY(), c.height) << part->kind() << " " << part->text();
    }
  }
}

// On the sign-in screen the block of fields rides up so that the field and the sign-in button
// below it show; the account-creation screen scrolls each of its six fields into view.
TEST_F(KeyboardTest, TheFieldBeingTypedInStaysAboveTheKeyboardOnBothHeights) {
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    bootAtHeight(height);
    auto screen = loginScreen();
    ASSERT_TRUE(screen);
    const fm::ui::Rect rest = screen->pageBody()->frame();
    const double statusBar = fm::ui::statusBarHeight();

    RUN("tap #212");
    RUN("wait 0.5");
    expectShownAboveKeyboard(*screen->usernameTextField(), statusBar, "the e-mail field");
    expectShownAboveKeyboard(*screen->loginButton(), statusBar, "the sign-in button");
    RUN("type " + std::string(kSeedEmail));
    RUN("toolbar next");
    RUN("wait 0.5");
    expectShownAboveKeyboard(*screen->passwordTextField(), statusBar, "the password field");
    expectShownAboveKeyboard(*screen->loginButton(), statusBar, "the sign-in button");
    RUN("type " + std::string(kSeedPassword));

    // Done: the block goes back where it rests.
    RUN("toolbar done");
    RUN("wait 0.5");
    EXPECT_EQ(screen->pageBody()->frame(), rest);
    EXPECT_EQ(screen->pageBody()->presentationFrame(), rest);

    // Account creation.
    RUN("tap Cont nou");
    RUN("wait 1");
    auto account = accountScreen();
    ASSERT_TRUE(account);
    const double barBottom = signInNavigation()->navigationBar().frameInWindow().maxY();
    RUN("tap Prenume");
    for (int position = 0; position < TKCreateNewAccountViewController::kFieldCount; ++position) {
      SCOPED_TRACE(position);
      RUN("wait 0.5");
      auto field = account->textFieldsArray().at(static_cast<std::size_t>(position));
      ASSERT_TRUE(field->isFirstResponder());
      expectShownAboveKeyboard(*field, barBottom, "the account field being typed in");
      RUN("toolbar next");
    }
    // Done: the form's content is its own size again, and the form stands within it.
    RUN("toolbar done");
    RUN("wait 0.5");
    const auto& form = account->contentScrollView();
    EXPECT_EQ(form->contentSize().height, TKCreateNewAccountViewController::kContentHeight);
    EXPECT_LE(form->contentOffset().y, form->maxContentOffset().y) << "no offset past the end of the form";
    RUN("back");
    RUN("wait 1");

    // The sign-in button is reached while the keyboard is up.
    RUN("tap #121");
    RUN("wait 0.5");
    RUN("tap Autentificare");
    RUN("idle");
    RUN("expect-state loginStatus 201");
    // The next height starts signed out again.
    ZPTManager::sharedManager().changeLoginStatusTo(LoginStatus::SignedOut);
  }
}

}  // namespace
}  // namespace tk::testing
