// The account-creation screen against the reference server: the form's checks as a member meets
// them, an e-mail account from sign-up to confirmation to sign-in, and a social sign-up.

#include "core/state/zpt_manager.h"
#include "members/login/sign_in_support.h"
#include "members/login/sign_up_checks.h"
#include "platform/social/session.h"
#include "tests/signin/sign_in_helpers.h"

namespace tk::testing {
namespace {

class CreateAccountTest : public SignInTest {
 protected:
  void bootToAccountCreation() {
    bootToSignIn();
    RUN("tap Cont nou");
    RUN("wait 1");
    form = accountScreen();
    ASSERT_NE(form, nullptr);
  }
  void fill(const std::array<std::string, kSignUpFieldCount>& texts) {
    for (int i = 0; i < kSignUpFieldCount; ++i) form->textFieldsArray()[i]->setText(texts[i]);
  }
  std::array<std::string, kSignUpFieldCount> texts() const {
    std::array<std::string, kSignUpFieldCount> out;
    for (int i = 0; i < kSignUpFieldCount; ++i) out[i] = form->textFieldsArray()[i]->value();
    return out;
  }
  static std::array<std::string, kSignUpFieldCount> newMember(const std::string& email) {
    return {"Mihai", "Pescaru", email, email, "parola1234", "parola1234"};
  }
  // The confirmation link the server logged for the newest account.
  std::string confirmationLink() {
    std::string link;
    for (const auto& line : serverLog())
      if (auto at = line.find("http://"); at != std::string::npos && line.find("confirmAccount") != std::string::npos)
        link = line.substr(at);
    return link;
  }

  std::shared_ptr<TKCreateNewAccountViewController> form;
};

TEST_F(CreateAccountTest, TheFormHasItsSixTaggedFieldsAndHidesPasswords) {
  bootToAccountCreation();
  const auto& fields = form->textFieldsArray();
  ASSERT_EQ(fields.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(fields[i]->tag(), i + 1);
  EXPECT_TRUE(form->passwordTextField()->isSecureTextEntry());
  EXPECT_TRUE(form->passwordCheckTextField()->isSecureTextEntry());
  EXPECT_FALSE(signInNavigation()->isNavigationBarHidden());
  EXPECT_EQ(form->contentScrollView()->contentSize(), (fm::ui::Size{306, 544}));
}

TEST_F(CreateAccountTest, AllEmptyScrollsToAndFocusesTheFirstName) {
  bootToAccountCreation();
  form->contentScrollView()->setContentOffset({0, 120});
  RUN("tap Creează contul");
  RUN("wait 0.5");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kSignUpEmptyFieldMessage);
  EXPECT_EQ(firstResponder(), form->nameTextField());
  EXPECT_EQ(form->contentScrollView()->contentSize().height, 634);
  // The first field sits 74 points down the form; its rectangle starts 60 points above it.
  EXPECT_EQ(form->contentScrollView()->contentOffset().y, 14) << "scrolled back up to the first field";
  EXPECT_EQ(requestsTo(kSignUpPath), 0);
}

TEST_F(CreateAccountTest, AFailedCheckEmptiesOnlyItsPairOfFields) {
  bootToAccountCreation();
  fill({"Mihai", "Pescaru", "mihai@pescari", "mihai@pescari", "parola1234", "parola1234"});
  RUN("tap Creează contul");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kSignUpEmailFormatMessage);
  EXPECT_EQ(firstResponder(), form->emailTextField());
  auto after = texts();
  EXPECT_EQ(after, (std::array<std::string, 6>{"Mihai", "Pescaru", "", "", "parola1234", "parola1234"}));
  EXPECT_EQ(requestsTo(kSignUpPath), 0);
}

TEST_F(CreateAccountTest, AnEmailAccountIsCreatedConfirmedAndSignsIn) {
  bootToAccountCreation();
  fill(newMember("mihai.pescaru@example.com"));
  RUN("tap Creează contul");
  RUN("idle");
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kSignUpPath), 1);
  EXPECT_EQ(signInNavigation(), nullptr);
  RUN("expect-state loginStatus 201");
  RUN("expect-state isJustVisiting true");
  ASSERT_TRUE(ZPTManager::sharedManager().visitingStartDay().has_value());
  EXPECT_LT(std::abs(ZPTManager::sharedManager().visitingStartDay()->seconds -
                     fm::Date::now().seconds),
            60);

  // Before confirmation the server refuses the sign-in; after it, it accepts.
  EXPECT_FALSE(post(kSignInPath, {{"email", "mihai.pescaru@example.com"}, {"password", "parola1234"}})["valid"].boolValue());
  std::string link = confirmationLink();
  ASSERT_FALSE(link.empty());
  EXPECT_TRUE(openLink(link)["valid"].boolValue());

  // The map reminds the visitor; its "Login" brings the sign-in screen.
  RUN("expect Verificare Cont");
  RUN("alert Login");
  RUN("wait 3");  // and the overlay of the visitor's first synchronisation has gone
  signInWith("mihai.pescaru@example.com", "parola1234");
  RUN("expect-state loginStatus 201");
  RUN("expect-state isJustVisiting false");
  RUN("expect-state infoUser.0.nume \"Mihai Pescaru\"");
}

// A refusal (the address already has an account) keeps all six fields: the member corrects the
// address and sends again.
TEST_F(CreateAccountTest, ARefusedSignUpShowsTheServersTextAndKeepsWhatWasTyped) {
  bootToAccountCreation();
  fill(newMember(kSeedEmail));
  RUN("tap Creează contul");
  RUN("idle");
  auto up = alerts();
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0]->title(), "Eroare");
  EXPECT_FALSE(up[0]->message().empty());
  EXPECT_EQ(texts(), newMember(kSeedEmail));
  EXPECT_FALSE(loaderShown());
  EXPECT_EQ(accountScreen(), form) << "the screen stays";
  RUN("expect-state loginStatus 203");
  RUN("expect-state isJustVisiting false");

  RUN("alert Ok");
  for (int position : {2, 3}) form->textFieldsArray()[position]->setText("mihai.pescaru@example.com");
  RUN("tap Creează contul");
  RUN("idle");
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kSignUpPath), 2);
  EXPECT_EQ(signInNavigation(), nullptr) << "the corrected sign-up is taken";
  RUN("expect-state isJustVisiting true");
}

TEST_F(CreateAccountTest, BackSendsNothingAndChangesNothing) {
  bootToAccountCreation();
  fill(newMember("mihai.pescaru@example.com"));
  RUN("back");
  RUN("wait 1");
  EXPECT_EQ(accountScreen(), nullptr);
  EXPECT_EQ(requestsTo(kSignUpPath), 0);
  RUN("expect-state loginStatus 203");
  RUN("expect-state isJustVisiting false");
  RUN("expect-state visitingStartDay null");
}

TEST_F(CreateAccountTest, TheToolbarWrapsBetweenTheFirstAndLastFields) {
  bootToAccountCreation();
  RUN("tap Confirmă parola");
  EXPECT_EQ(firstResponder(), form->passwordCheckTextField());
  RUN("toolbar next");
  EXPECT_EQ(firstResponder(), form->nameTextField());
  RUN("toolbar previous");
  EXPECT_EQ(firstResponder(), form->passwordCheckTextField());
  RUN("toolbar previous");
  EXPECT_EQ(firstResponder(), form->passwordTextField());
  RUN("toolbar done");
  EXPECT_EQ(firstResponder(), nullptr);
  EXPECT_EQ(form->contentScrollView()->contentSize().height, 544);
}

TEST_F(CreateAccountTest, ASocialSignUpSignsInWithTheServersRecord) {
  bootToAccountCreation();
  RUN("tap Înregistrare cu Facebook");
  RUN(std::string("social ok ") + kNewSocialProfile);
  RUN("idle");
  RUN("wait 1");
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 1);
  EXPECT_EQ(requestsTo(kSocialSignInPath), 0);
  EXPECT_EQ(signInNavigation(), nullptr);
  RUN("expect-state loginStatus 201");
  RUN("expect-state isJustVisiting false");
  RUN("expect-state isTimeToSendToApp false");
  RUN("expect-state infoUser.0.nume \"Vasile Nou\"");
}

TEST_F(CreateAccountTest, AnEmailSignUpAfterARefusedSocialOneEntersTheVisitingMode) {
  bootToAccountCreation();
  // A social profile whose address an e-mail member already has: refused.
  RUN("tap Înregistrare cu Facebook");
  RUN(std::string("social ok ") + kEmailMembersSocialProfile);
  RUN("idle");
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->title(), "Eroare");
  RUN("alert Ok");

  fill(newMember("mihai.pescaru@example.com"));
  RUN("tap Creează contul");
  RUN("idle");
  RUN("wait 1");
  RUN("expect-state loginStatus 201");
  RUN("expect-state isJustVisiting true");
  RUN("expect-state infoUser null");
}

TEST_F(CreateAccountTest, ASignInThatReachesThisScreenIsIgnored) {
  bootToAccountCreation();
  form->loadUser(kSeedEmail);
  RUN("idle");
  EXPECT_EQ(requestsTo(kSocialSignInPath), 0);
  EXPECT_FALSE(loaderShown());
  EXPECT_EQ(accountScreen(), form);
}

TEST_F(CreateAccountTest, ASocialProfileWithoutAnEmailSendsNothingAndSaysWhy) {
  bootToAccountCreation();
  RUN("tap Înregistrare cu Facebook");
  RUN(std::string("social ok ") + kProfileWithoutEmail);
  RUN("idle");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kSocialProfileWithoutEmailMessage);
  EXPECT_EQ(requestsTo(kSocialSignUpPath), 0);
  EXPECT_FALSE(loaderShown());
}

TEST_F(CreateAccountTest, AServerOutOfReachKeepsTheForm) {
  bootToAccountCreation();
  fill(newMember("mihai.pescaru@example.com"));
  stopServer();
  RUN("tap Creează contul");
  RUN("idle");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kConnectionAlertMessage);
  EXPECT_EQ(texts(), newMember("mihai.pescaru@example.com"));
  EXPECT_FALSE(loaderShown());
  RUN("expect-state isJustVisiting false");
}

// A character with no base letter would reach the server as "?", and "пароль12" would make the
// same account as "абвгде12": such a password is refused with every field kept. Letters with
// diacritics remain allowed and reach the server as their base letters, as before.
TEST_F(CreateAccountTest, APasswordThatWouldReachTheServerChangedIsRefusedAndKept) {
  bootToAccountCreation();
  const std::array<std::string, kSignUpFieldCount> typed = {
      "Mihai", "Pescaru", "mihai.pescaru@example.com", "mihai.pescaru@example.com", "пароль12", "пароль12"};
  fill(typed);
  RUN("tap Creează contul");
  RUN("idle");
  EXPECT_EQ(alertShown(), std::string("Înregistrare / ") + kPasswordCharactersMessage);
  EXPECT_EQ(firstResponder(), form->passwordTextField());
  EXPECT_EQ(texts(), typed);
  EXPECT_FALSE(loaderShown());
  EXPECT_EQ(requestsTo(kSignUpPath), 0);
  RUN("alert Ok");

  fill({"Mihai", "Pescaru", "mihai.pescaru@example.com", "mihai.pescaru@example.com", "știucă1234",
        "știucă1234"});
  RUN("toolbar done");
  RUN("tap Creează contul");
  RUN("idle");
  RUN("wait 1");
  RUN("expect-state isJustVisiting true");
  auto forms = formsSentTo(kSignUpPath);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0], (FormFields{{"email", "mihai.pescaru@example.com"},
                                  {"firstname", "Mihai"},
                                  {"lastname", "Pescaru"},
                                  {"method", "app"},
                                  {"password", "stiuca1234"}}));
}

// A refusal is told in the server's words, or in ours when it has none.
TEST_F(CreateAccountTest, ARefusalWithoutTheServersWordsIsToldInOurs) {
  bootToAccountCreation();
  stubReply(kSignUpPath, 200, R"({"valid": false})");
  fill(newMember("mihai.pescaru@example.com"));
  RUN("tap Creează contul");
  RUN("idle");
  EXPECT_EQ(alertShown(), std::string("Eroare / ") + TKCreateNewAccountViewController::kSignUpRefusedMessage);
  RUN("expect-state isJustVisiting false");
  RUN("expect-state loginStatus 203");
}

// However long the server's refusal, the alert stays within the screen: its text scrolls, and its
// button can be reached and closes it.
TEST_F(CreateAccountTest, ALongRefusalScrollsWithinTheScreenAndItsButtonCanBeReached) {
  std::string longText;
  while (longText.size() < 1200) longText += "Cererea nu a fost acceptată de server. ";
  longText.resize(1200);
  const struct {
    const char* name;
    std::string message;
    bool scrolls;
  } cases[] = {
      {"1,200 characters", longText, true},
      {"a short refusal", "Adresa de e-mail nu este validă.", false},
  };
  options.screenWidth = 320;
  options.screenHeight = 480;
  bootToAccountCreation();
  const double screenHeight = window()->bounds().height();
  ASSERT_EQ(screenHeight, 480);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stubReply(kSignUpPath, 200, R"({"valid": false, "errormessage": ")" + c.message + R"("})");
    fill(newMember("mihai.pescaru@example.com"));
    RUN("tap Creează contul");
    RUN("idle");
    EXPECT_EQ(alertShown(), "Eroare / " + c.message);
    auto up = alerts();
    ASSERT_EQ(up.size(), 1u);
    auto alert = up[0];
    window()->layoutIfNeeded();
    const fm::ui::Rect box = alert->box()->frameInWindow();
    EXPECT_GE(box.minY(), 0);
    EXPECT_LE(box.maxY(), screenHeight);
    int buttons = 0;
    for (const auto& v : alert->box()->subviews())
      if (auto b = std::dynamic_pointer_cast<fm::ui::Button>(v)) {
        ++buttons;
        EXPECT_GE(b->frameInWindow().minY(), box.minY());
        EXPECT_LE(b->frameInWindow().maxY(), screenHeight) << b->text() << " is on screen";
      }
    EXPECT_EQ(buttons, 1);

    // The whole message is there, and the member can scroll to its end.
    auto area = alert->textArea();
    EXPECT_EQ(area->contentSize().height > area->bounds().height(), c.scrolls);
    // A member swipes the text up until nothing moves any more.
    for (int swipes = 0; swipes < 10 && area->contentOffset().y < area->maxContentOffset().y; ++swipes)
      RUN("swipe up");
    EXPECT_EQ(area->contentOffset().y, area->maxContentOffset().y);
    EXPECT_EQ(area->contentOffset().y > 0, c.scrolls);
    const auto screenText = run("screen");
    ASSERT_TRUE(screenText.ok());
    EXPECT_NE(screenText->find(c.message.substr(0, 40)), std::string::npos) << "the dump shows the message";

    RUN("alert Ok");
    EXPECT_EQ(alertShown(), "");
    EXPECT_EQ(texts(), newMember("mihai.pescaru@example.com")) << "the form keeps what was typed";
  }
}

// A Facebook sign-up that gave no account closes the social sign-in, so the next tap asks the
// member afresh; a yes without the member's record is no account either.
TEST_F(CreateAccountTest, ASocialSignUpThatEndsWithoutAnAccountAsksAfreshAtTheNextTap) {
  const struct {
    const char* name;
    const char* profile;
    bool stubbed;  // the sign-up answered with a yes without a record
    std::string alertStart;
  } cases[] = {
      {"a profile without an e-mail", kProfileWithoutEmail, false,
       std::string("Înregistrare / ") + kSocialProfileWithoutEmailMessage},
      {"a refused sign-up", kEmailMembersSocialProfile, false, "Eroare / Există deja un cont"},
      {"a yes without a member record", kNewSocialProfile, true,
       std::string("Înregistrare / ") + kNoMemberRecordMessage},
  };
  bootToAccountCreation();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stubbed) stubReply(kSocialSignUpPath, 200, R"({"valid": true, "user": [{"nume": "Vasile Nou"}]})");
    RUN("tap Înregistrare cu Facebook");
    RUN(std::string("social ok ") + c.profile);
    RUN("idle");
    EXPECT_EQ(alertShown().rfind(c.alertStart, 0), 0u) << alertShown();
    RUN("alert Ok");
    EXPECT_FALSE(fm::social::Session::activeSession()->isOpen());
    EXPECT_EQ(accountScreen(), form);
    RUN("expect-state loginStatus 203");
    RUN("expect-state isTimeToSendToApp false");
    RUN("expect-state infoUser null");
    clearStub(kSocialSignUpPath);
  }
  // Asked afresh, the member chooses an account the server can make.
  RUN("tap Înregistrare cu Facebook");
  RUN(std::string("social ok ") + kNewSocialProfile);
  RUN("idle");
  RUN("wait 1");
  EXPECT_EQ(signInNavigation(), nullptr);
  RUN("expect-state loginStatus 201");
  RUN("expect-state infoUser.0.nume \"Vasile Nou\"");
}

}  // namespace
}  // namespace tk::testing
