// The sign-in screen against the reference server: what a member types and taps, what reaches
// the server, and the state the application is left in.

#include <algorithm>

#include "core/startup/app_delegate.h"
#include "core/state/zpt_manager.h"
#include "members/login/sign_in_support.h"
#include "members/login/sign_up_checks.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/social/session.h"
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
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kServersWrongCredentials);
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
  RUN(std::string("social ok ") + kProfileWithoutEmail);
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
    launch();
    RUN("signin");
    RUN("wait 0.5");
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
  // Refusals without a reason of the server's: which of our texts shows is the screen's choice.
  stubReply(kSocialSignUpPath, 200, R"({"valid": false})");
  stubReply(kSignInPath, 200, R"({"valid": false})");
  RUN("tap Conectare cu Facebook");
  RUN(std::string("social ok ") + kEmailMembersSocialProfile);
  RUN("idle");
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 1);
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + TKLoginViewController::kSignUpFailedMessage);
  RUN("alert Ok");

  signInWith(kSeedEmail, "gresit123");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + TKLoginViewController::kWrongCredentialsMessage);
}

// A refusal tells the member the server's reason when it gave one, ours when it gave none; a
// reply that is JSON but no reply of ours is the server's failure, not a wrong password.
TEST_F(SignInTest, ARefusalShowsTheServersReasonAndAReplyOfAnotherShapeIsAServerFailure) {
  constexpr const char* kNotConfirmed =
      "Contul nu este încă activat. Deschideți linkul de confirmare primit pe e-mail.";
  const std::string serverFailure = std::string(kRefusalAlertTitle) + " / " + kRefusalAlertMessage;
  const std::string wrong = std::string("Înregistrare / ") + TKLoginViewController::kWrongCredentialsMessage;
  const struct {
    const char* name;
    const char* stubbed;  // the reply of the sign-in request; nullptr: the server's own
    std::string alert;
  } cases[] = {
      {"an account not yet confirmed", nullptr, std::string("Înregistrare / ") + kNotConfirmed},
      {"a refusal with a reason", R"({"valid": false, "errormessage": "Contul a fost suspendat."})",
       "Înregistrare / Contul a fost suspendat."},
      {"a refusal without a reason", R"({"valid": false})", wrong},
      {"a refusal with an empty reason", R"({"valid": false, "errormessage": ""})", wrong},
      {"a reason that is not a text", R"({"valid": false, "errormessage": 17})", wrong},
      {"a list", "[1,2]", serverFailure},
      {"an empty list", "[]", serverFailure},
      {"a list holding a yes",
       R"([{"valid": true, "user": [{"id": "12", "email": "nou.venit@example.com"}]}])", serverFailure},
  };
  // An account made on the server and never confirmed.
  const fm::Value made = post(kSignUpPath, {{"email", "nou.venit@example.com"},
                                            {"password", "parola123"},
                                            {"firstname", "Nou"},
                                            {"lastname", "Venit"},
                                            {"method", "app"}});
  ASSERT_TRUE(made["valid"].boolValue()) << made.description();
  bootToSignIn();
  signInWith("nou.venit@example.com", "parola123");  // the server's own answer comes first
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stubbed) {
      // The fields kept their text: the member taps the button again.
      stubReply(kSignInPath, 200, c.stubbed);
      RUN("tap Autentificare");
      RUN("idle");
    }
    EXPECT_EQ(alertShown(), c.alert);
    EXPECT_FALSE(loaderShown());
    RUN("expect-state loginStatus 203");
    RUN("alert Ok");
    auto screen = loginScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->usernameTextField()->value(), "nou.venit@example.com") << "the fields keep their text";
  }
}

// A social sign-in that fails after the network said yes (its profile request failed) or that
// failed without a code to mention: the member is told, nothing is sent, no loader stays, and
// the next tap asks afresh.
TEST_F(SignInTest, AFailedSocialSignInIsToldAndTheNextTapAsksAfresh) {
  const std::string wrong = std::string(AppDelegate::kSomethingWentWrong) + " / ";
  const struct {
    const char* name;
    bool profileFails;
    const char* outcome;  // the line that ends the social sign-in
    std::string alert;
  } cases[] = {
      {"the profile request fails", true, "social ok {\"email\": \"elena.stanescu@example.com\"}",
       wrong + AppDelegate::kRetryMessagePrefix + "An active access token must be used to query the user."},
      {"an error without a code", false, R"(social error {"body": {"error": {"type": "OAuthException"}}})",
       wrong + AppDelegate::kRetryMessageWithoutCode},
      {"an error with a code", false, R"(social error {"body": {"error": {"message": "Cod 190"}}})",
       wrong + AppDelegate::kRetryMessagePrefix + "Cod 190"},
  };
  bootToSignIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RUN("tap Conectare cu Facebook");
    if (c.profileFails) fm::social::simulation::failNextProfileRequest();
    RUN(c.outcome);
    RUN("idle");
    EXPECT_EQ(alertShown(), c.alert);
    EXPECT_FALSE(loaderShown());
    RUN("alert Cancel");
    RUN("expect-state loginStatus 203");
    EXPECT_FALSE(fm::social::Session::activeSession()->hasCachedToken());
    EXPECT_NE(loginScreen(), nullptr);
  }
  EXPECT_EQ(requestsTo(kSocialSignInPath), 0);
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 0);

  RUN("tap Conectare cu Facebook");
  RUN(std::string("social ok ") + kSeedSocialProfile);
  RUN("idle");
  RUN("expect-state loginStatus 201");
}

TEST_F(SignInTest, AServerOutOfReachIsAConnectionProblem) {
  bootToSignIn();
  stopServer();
  signInWith(kSeedEmail, kSeedPassword);
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kConnectionAlertMessage);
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

// A character with no base letter would reach the server as "?": such a password is never sent,
// and the member is told why with the password kept. Letters with diacritics reduce to their
// base letters, as the accounts on the server were made with them.
TEST_F(SignInTest, APasswordThatWouldReachTheServerChangedIsNotSent) {
  bootToSignIn();
  signInWith(kSeedEmail, "пароль12");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kPasswordCharactersMessage);
  auto screen = loginScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(firstResponder(), screen->passwordTextField());
  EXPECT_FALSE(loaderShown());
  EXPECT_EQ(requestsTo(kSignInPath), 0);
  RUN("alert Ok");
  EXPECT_EQ(screen->usernameTextField()->value(), kSeedEmail);
  EXPECT_EQ(screen->passwordTextField()->value(), "пароль12");
  RUN("expect-state loginStatus 203");

  screen->passwordTextField()->setText("undită2014");
  RUN("toolbar done");
  RUN("tap Autentificare");
  RUN("idle");
  RUN("expect-state loginStatus 201");
  auto forms = formsSentTo(kSignInPath);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0], (FormFields{{"email", kSeedEmail}, {"password", kSeedPassword}}));
}

// "valid" alone signs nobody in: the reply must carry the member's record (a list whose last
// element is the member with an id), or every request that names the member goes without one.
TEST_F(SignInTest, AYesWithoutAMemberRecordIsAFailure) {
  const char* users[] = {
      R"("user": "oops")",
      R"("user": [])",
      R"("user": ["oops"])",
      R"("user": [{"username": "ion"}])",
      R"("user": [{"id": ""}])",
      R"("user": [{"id": null}])",
      R"("user": [{"id": [1]}])",
      R"("user": {"id": 1})",
      R"("user": [{"id": 1}, "oops"])",
      R"("user": null)",
      R"("errormessage": "")",
  };
  bootToSignIn();
  auto screen = loginScreen();
  ASSERT_NE(screen, nullptr);
  screen->usernameTextField()->setText(kSeedEmail);
  screen->passwordTextField()->setText(kSeedPassword);
  for (const char* user : users) {
    SCOPED_TRACE(user);
    stubReply(kSignInPath, 200, std::string(R"({"valid": true, )") + user + "}");
    RUN("tap Autentificare");
    RUN("idle");
    EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kNoMemberRecordMessage);
    EXPECT_FALSE(loaderShown());
    EXPECT_EQ(loginScreen(), screen);
    RUN("expect-state loginStatus 203");
    RUN("expect-state infoUser null");
    EXPECT_EQ(screen->passwordTextField()->value(), kSeedPassword) << "the fields keep their text";
    RUN("alert Ok");
  }
  // A record whose id is a text is a record.
  stubReply(kSignInPath, 200, R"({"valid": true, "user": [{"id": "12", "username": "ion"}]})");
  RUN("tap Autentificare");
  RUN("idle");
  EXPECT_EQ(alertShown(), "");
  RUN("expect-state loginStatus 201");
  RUN("expect-state infoUser.0.id \"12\"");
}

// A Facebook sign-in that gave no account closes the social sign-in: the member who is asked to
// allow the e-mail, or who met a refusal, is asked afresh at the next tap instead of the same
// profile being used again.
TEST_F(SignInTest, ASocialSignInThatEndsWithoutAnAccountAsksAfreshAtTheNextTap) {
  const struct {
    const char* name;
    const char* profile;
    const char* stubbedPath;  // answered with a yes without a record, when set
    bool serverDown;
    std::string alert;
  } cases[] = {
      {"a profile without an e-mail", kProfileWithoutEmail, nullptr, false,
       kSocialProfileWithoutEmailMessage},
      {"a refused sign-up", kEmailMembersSocialProfile, nullptr, false,
       "Există deja un cont cu această adresă de e-mail."},
      {"a yes without a member record", kSeedSocialProfile, kSocialSignInPath, false, kNoMemberRecordMessage},
      {"a server out of reach", kSeedSocialProfile, nullptr, true, kConnectionAlertMessage},
  };
  bootToSignIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stubbedPath) stubReply(c.stubbedPath, 200, R"({"valid": true, "user": "oops"})");
    if (c.serverDown) stopServer();
    RUN("tap Conectare cu Facebook");
    RUN(std::string("social ok ") + c.profile);
    RUN("idle");
    EXPECT_EQ(alertShown(), "Înregistrare / " + c.alert);
    RUN("alert Ok");
    RUN("expect-state loginStatus 203");
    EXPECT_FALSE(fm::social::Session::activeSession()->isOpen());
    EXPECT_FALSE(fm::social::Session::activeSession()->hasCachedToken());
    if (c.stubbedPath) clearStub(c.stubbedPath);
    if (c.serverDown) restartServer();

    // The next tap opens the social sign-in again, and another account can be chosen.
    RUN("tap Conectare cu Facebook");
    RUN(std::string("social ok ") + kSeedSocialProfile);
    RUN("idle");
    EXPECT_EQ(alertShown(), "");
    RUN("expect-state loginStatus 201");
    RUN("expect-state infoUser.0.nume \"Elena Stănescu\"");
    // Signed out again through the account menu, for the next case.
    RUN("wait 1");
    RUN("drawer right");
    RUN("wait 1");
    RUN("tap @logoutFromAccountBtn");
    RUN("wait 1");
    ASSERT_NE(loginScreen(), nullptr);
  }
}

}  // namespace
}  // namespace tk::testing
