// The sign-in screen against the reference server: what a member types and taps, what reaches
// the server, and the state the application is left in.

#include <algorithm>

#include "core/state/zpt_manager.h"
#include "members/login/sign_in_support.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "tests/signin/sign_in_helpers.h"

namespace tk::testing {
namespace {

TEST_F(SignInTest, AnEmptyFieldIsNamedAndFocusedAndNothingIsSent) {
  struct Case {
    const char* name;
    const char* email;
    int focusedTag;
  };
  const Case cases[] = {
      {"both empty", "", TKLoginViewController::kEmailFieldTag},
      {"only the password empty", kSeedEmail, TKLoginViewController::kPasswordFieldTag},
  };
  bootToSignIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = loginScreen();
    ASSERT_NE(screen, nullptr);
    screen->usernameTextField()->setText(c.email);
    screen->passwordTextField()->setText("");
    screen->view()->endEditing(true);
    RUN("tap Autentificare");
    RUN("idle");
    EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + TKLoginViewController::kEmptyFieldsMessage);
    ASSERT_NE(firstResponder(), nullptr);
    EXPECT_EQ(firstResponder()->tag(), c.focusedTag);
    EXPECT_FALSE(loaderShown());
    RUN("alert Ok");
  }
  EXPECT_EQ(requestsTo(kSignInPath), 0);
}

TEST_F(SignInTest, ASeedMemberSignsInAndTheApplicationSlidesInFromTheTop) {
  bootToSignIn();
  // A visiting member who chose to sign in.
  ZPTManager::sharedManager().changeIsJustVisitingTo(true);
  auto screen = loginScreen();
  ASSERT_NE(screen, nullptr);
  signInWith(kSeedEmail, kSeedPassword);
  EXPECT_EQ(alertShown(), "");
  EXPECT_EQ(screen->loaderForHeavyWork(), nullptr) << "the sign-in loader is gone";
  EXPECT_EQ(loginScreen(), nullptr) << "the sign-in screen is dismissed";
  RUN("expect-state loginStatus 201");
  RUN("expect-state isJustVisiting false");
  RUN("expect-state isTimeToCloseRightMenuViewController true");
  auto user = ZPTManager::sharedManager().infoUser();
  ASSERT_TRUE(user.isList());
  EXPECT_EQ(user.last()["email"].text(), kSeedEmail);

  const auto& transitions = window()->layer().transitions();
  ASSERT_FALSE(transitions.empty());
  const auto& last = transitions.back();
  EXPECT_EQ(last.type, fm::ui::TransitionType::Push);
  EXPECT_EQ(last.subtype, fm::ui::TransitionSubtype::FromTop);
  EXPECT_DOUBLE_EQ(last.duration, 0.3);
  EXPECT_EQ(last.timing, fm::ui::TimingFunction::EaseInEaseOut);
  EXPECT_EQ(requestsTo(kSignInPath), 1);
}

TEST_F(SignInTest, PasswordsAreSentAsTypedAndNeverWrittenDown) {
  bootToSignIn();
  // With the spaces the seed password is another password: trimming would sign the member in.
  signInWith(kSeedEmail, std::string(" ") + kSeedPassword + " ");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + TKLoginViewController::kWrongCredentialsMessage);
  RUN("expect-state loginStatus 203");
  EXPECT_EQ(requestsTo(kSignInPath), 1);

  RUN("alert Ok");
  auto screen = loginScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->usernameTextField()->value(), kSeedEmail) << "the fields keep their text";
  EXPECT_EQ(screen->passwordTextField()->value(), std::string(" ") + kSeedPassword + " ");
  EXPECT_TRUE(screen->passwordTextField()->isSecureTextEntry());
  EXPECT_EQ(screen->passwordTextField()->text().find(kSeedPassword), std::string::npos) << "shown as dots";

  const std::string secrets[] = {kSeedPassword, fm::settings().socialAccountPassword, socialAccountPasswordDigest()};
  for (const auto& line : fm::log::captured())
    for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(SignInTest, ASocialMemberTheServerKnowsSignsIn) {
  bootToSignIn();
  RUN("tap Conectare cu Facebook");
  RUN(std::string("social ok ") + kSeedSocialProfile);
  RUN("idle");
  EXPECT_EQ(loginScreen(), nullptr);
  RUN("expect-state loginStatus 201");
  RUN("expect-state infoUser.0.nume \"Elena Stănescu\"");
  EXPECT_EQ(requestsTo(kSocialSignInPath), 1);
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 0);
}

TEST_F(SignInTest, AnUnknownSocialProfileIsSignedUpWithoutAskingAndSignedIn) {
  bootToSignIn();
  RUN("tap Conectare cu Facebook");
  RUN(std::string("social ok ") + kNewSocialProfile);
  RUN("idle");
  EXPECT_EQ(alertShown(), "");
  EXPECT_EQ(loginScreen(), nullptr);
  EXPECT_EQ(requestsTo(kSocialSignInPath), 1);
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 1);
  RUN("expect-state loginStatus 201");
  RUN("expect-state isJustVisiting false");
  RUN("expect-state infoUser.0.nume \"Vasile Nou\"");
  // The account exists now, with the social password.
  auto again = post(kSocialSignInPath, {{"email", "vasile.nou@example.com"}, {"password", socialAccountPasswordDigest()}});
  EXPECT_TRUE(again["valid"].boolValue());
}

TEST_F(SignInTest, ACancelledSocialSignInLeavesTheScreenAsItWas) {
  bootToSignIn();
  RUN("tap Conectare cu Facebook");
  RUN("social cancel");
  RUN("idle");
  EXPECT_NE(loginScreen(), nullptr);
  EXPECT_EQ(alertShown(), "");
  EXPECT_FALSE(loaderShown());
  EXPECT_EQ(requestsTo(kSocialSignInPath), 0);
  RUN("expect-state loginStatus 203");
}

TEST_F(SignInTest, ASocialProfileWithoutAnEmailSendsNothingAndSaysWhy) {
  bootToSignIn();
  RUN("tap Conectare cu Facebook");
  RUN(R"(social ok {"first_name": "Ana", "last_name": "Lac", "name": "Ana Lac", "id": "100777"})");
  RUN("idle");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kSocialProfileWithoutEmailMessage);
  EXPECT_FALSE(loaderShown());
  EXPECT_EQ(requestsTo(kSocialSignInPath), 0);
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 0);
  RUN("expect-state loginStatus 203");
}

TEST_F(SignInTest, AnAbandonedSocialSignUpDoesNotTurnTheNextSocialSignInIntoASignUp) {
  bootToSignIn();
  RUN("tap Cont nou");
  RUN("wait 1");
  RUN("tap Înregistrare cu Facebook");
  RUN("social cancel");
  RUN("back");
  RUN("wait 1");
  RUN("tap Conectare cu Facebook");
  RUN(std::string("social ok ") + kSeedSocialProfile);
  RUN("idle");
  EXPECT_EQ(alertShown(), "");
  EXPECT_EQ(requestsTo(kSocialSignInPath), 1);
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 0);
  RUN("expect-state loginStatus 201");
}

TEST_F(SignInTest, TheToolbarMovesBetweenTheTwoFields) {
  bootToSignIn();
  RUN("tap #212");
  const struct {
    const char* press;
    int focusedTag;  // 0: nothing focused
  } steps[] = {{"next", 121}, {"next", 212}, {"previous", 121}, {"previous", 212}, {"done", 0}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.press);
    RUN(std::string("toolbar ") + step.press);
    auto focused = firstResponder();
    EXPECT_EQ(focused ? focused->tag() : 0, step.focusedTag);
  }
}

TEST_F(SignInTest, TheBarIsMadeOpaqueOnlyFromSystem7On) {
  for (double version : {6.1, 7.0}) {
    SCOPED_TRACE(version);
    options.systemVersion = version;
    if (version == 6.1) {
      bootToSignIn();
    } else {
      relaunch();
      RUN("signin");
      RUN("wait 0.5");
    }
    auto nav = signInNavigation();
    ASSERT_NE(nav, nullptr);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Before 7 the bar keeps the platform's own default (opaque there); from 7 on it is made opaque.
    EXPECT_EQ(nav->navigationBar().isTranslucent(), version < 7.0 && fm::ui::NavigationBar().isTranslucent());
  }
}

TEST_F(SignInTest, ARefusedSocialSignUpIsNotMistakenForALaterWrongPassword) {
  bootToSignIn();
  // The address belongs to an e-mail member: the social sign-in and then the sign-up are refused.
  RUN("tap Conectare cu Facebook");
  RUN(R"(social ok {"email": "ion.popescu@example.com", "first_name": "Ion", "last_name": "Popescu", "name": "Ion Popescu", "timezone": 2, "id": "100555"})");
  RUN("idle");
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 1);
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + TKLoginViewController::kSignUpFailedMessage);
  RUN("alert Ok");

  signInWith(kSeedEmail, "gresit123");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + TKLoginViewController::kWrongCredentialsMessage);
}

TEST_F(SignInTest, AServerOutOfReachIsAConnectionProblem) {
  bootToSignIn();
  stopServer();
  signInWith(kSeedEmail, kSeedPassword);
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kConnectionProblemMessage);
  EXPECT_FALSE(loaderShown());
  EXPECT_NE(loginScreen(), nullptr);
  RUN("expect-state loginStatus 203");

  // Once the server is back the same screen signs in.
  RUN("alert Ok");
  restartServer();
  RUN("tap Autentificare");
  RUN("idle");
  RUN("expect-state loginStatus 201");
}

TEST_F(SignInTest, ComingBackFromAccountCreationLetsInOnlyWithAResult) {
  bootToSignIn();
  RUN("tap Cont nou");
  RUN("wait 1");
  ASSERT_NE(accountScreen(), nullptr);
  EXPECT_TRUE(loginScreen()->isRegistering());

  // Back without a result: nothing changes.
  RUN("back");
  RUN("wait 1");
  EXPECT_FALSE(loginScreen()->isRegistering());
  EXPECT_NE(loginScreen(), nullptr);
  EXPECT_TRUE(signInNavigation()->isNavigationBarHidden());
  RUN("expect-state loginStatus 203");
  EXPECT_EQ(requestsTo(kSignUpPath), 0);

  // The about page sets nothing either.
  RUN("tap Despre aplicație");
  RUN("wait 1");
  signInNavigation()->popViewController(false);
  RUN("idle");
  EXPECT_NE(loginScreen(), nullptr);
  RUN("expect-state loginStatus 203");

  // With a result (an e-mail sign-up): in, in the visiting mode, without a signed-in record.
  RUN("tap Cont nou");
  RUN("wait 1");
  auto form = accountScreen();
  ASSERT_NE(form, nullptr);
  form->nameTextField()->setText("Mihai");
  form->lastNameTextField()->setText("Pescaru");
  for (const auto& f : {form->emailTextField(), form->emailCheckTextField()}) f->setText("mihai.pescaru@example.com");
  for (const auto& f : {form->passwordTextField(), form->passwordCheckTextField()}) f->setText("parola1234");
  RUN("tap Creează contul");
  RUN("idle");
  RUN("wait 1");
  EXPECT_EQ(signInNavigation(), nullptr) << "the whole sign-in navigation is gone";
  RUN("expect-state loginStatus 201");
  RUN("expect-state isJustVisiting true");
  RUN("expect-state isTimeToSendToApp false");
  RUN("expect-state infoUser null");
  EXPECT_EQ(window()->layer().transitions().back().subtype, fm::ui::TransitionSubtype::FromTop);
}

}  // namespace
}  // namespace tk::testing
