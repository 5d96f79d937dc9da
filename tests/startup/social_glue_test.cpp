#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/social/session.h"
#include "platform/ui/application.h"
#include "tests/startup/startup_fixture.h"

namespace {

namespace runloop = fm::dispatch::runloop;
namespace social = fm::social;
using social::Session;

// A sign-in screen: records what the application delegate hands it.
struct Screen : tk::TKFacebookStatesProtocolDelegate {
  explicit Screen(std::shared_ptr<tk::AppDelegate> app) : app(std::move(app)) {}
  void loadUser(const std::string& email) override {
    emails.push_back(email);
    registeringWhenHeard.push_back(app->isRegistratingViaFacebook());
  }
  void registerUser(const fm::Value& profile) override {
    profiles.push_back(profile);
    registeringWhenHeard.push_back(app->isRegistratingViaFacebook());
  }
  std::shared_ptr<tk::AppDelegate> app;
  std::vector<std::string> emails;
  std::vector<fm::Value> profiles;
  std::vector<bool> registeringWhenHeard;
};

class SocialGlue : public tk::testing::StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    launch();
    screen = std::make_shared<Screen>(app);
    app->setFacebookDelegate(screen);
  }
  void TearDown() override {
    screen.reset();
    StartupTest::TearDown();
  }
  // Opens the social sign-in the way the sign-in screen does: its completion goes to the
  // application delegate's state handler.
  void openSignIn() {
    std::weak_ptr<tk::AppDelegate> weak = app;
    Session::activeSession()->openWithReadPermissions(
        {"public_profile", "email"},
        [weak](const social::SessionRef& s, social::State state, const std::optional<social::Error>& e) {
          if (auto a = weak.lock()) a->sessionStateChanged(s, state, e);
        });
  }
  static fm::Value profile(fm::Value email) {
    fm::Value p = fm::Value::dict({{"first_name", "Ion"}, {"last_name", "Pescaru"}, {"id", "1001"}});
    if (!email.isAbsent()) p.set("email", email);
    return p;
  }

  std::shared_ptr<Screen> screen;
};

TEST_F(SocialGlue, EachErrorIsHandledAsItsKindSays) {
  const std::string retry =
      "Please retry. \n\n If the problem persists contact us and mention this error code: ";
  struct Case {
    const char* name;
    std::function<bool()> outcome;
    const char* alertTitle;  // nullptr: no alert
    std::string alertMessage;
    bool signedOut;  // closed and token cleared
  };
  const Case cases[] = {
      {"cancelled", [] { return social::simulation::signInCancelled(); }, nullptr, "", true},
      {"must be renewed", [] { return social::simulation::signInNeedsRenewal(); }, "Session Error",
       "Your current session is no longer valid. Please log in again.", true},
      {"the component's own message",
       [] { return social::simulation::signInFailsWithMessage("Contul tău e blocat temporar."); },
       "Something went wrong", "Contul tău e blocat temporar.", false},
      {"anything else",
       [] {
         return social::simulation::signInFailsWithReply(fm::Value::dict(
             {{"body", fm::Value::dict(
                           {{"error", fm::Value::dict({{"message", "Invalid OAuth access token."}})}})}}));
       },
       "Something went wrong", retry + "Invalid OAuth access token.", true},
      {"anything else, with a reply missing its message",
       [] {
         return social::simulation::signInFailsWithReply(fm::Value::dict({{"body", "?"}}));
       },
       "Something went wrong", tk::AppDelegate::kRetryMessageWithoutCode, true},
      {"anything else, with a null message",
       [] {
         return social::simulation::signInFailsWithReply(fm::Value::dict(
             {{"body", fm::Value::dict({{"error", fm::Value::dict({{"message", fm::Value::null()}})}})}}));
       },
       "Something went wrong", tk::AppDelegate::kRetryMessageWithoutCode, true},
      {"anything else, with an empty message",
       [] {
         return social::simulation::signInFailsWithReply(
             fm::Value::dict({{"body", fm::Value::dict({{"error", fm::Value::dict({{"message", ""}})}})}}));
       },
       "Something went wrong", tk::AppDelegate::kRetryMessageWithoutCode, true},
      {"anything else, with a numeric code",
       [] {
         return social::simulation::signInFailsWithReply(
             fm::Value::dict({{"body", fm::Value::dict({{"error", fm::Value::dict({{"message", 190}})}})}}));
       },
       "Something went wrong", retry + "190", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fm::log::clearCaptured();
    openSignIn();
    ASSERT_TRUE(c.outcome());
    runloop::runUntilIdle();

    EXPECT_TRUE(logged("Error"));
    EXPECT_EQ(logged("User cancelled login"), std::string(c.name) == "cancelled");
    auto shown = alerts();
    if (!c.alertTitle) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0]->title(), c.alertTitle);
      EXPECT_EQ(shown[0]->message(), c.alertMessage);
      ASSERT_EQ(shown[0]->numberOfButtons(), 1);
      EXPECT_EQ(shown[0]->buttonTitle(0), "Cancel");
      EXPECT_TRUE(shown[0]->clickButton("Cancel"));
      runloop::runUntilIdle();
      EXPECT_TRUE(alerts().empty()) << "the button only closes the alert";
    }
    auto session = Session::activeSession();
    EXPECT_FALSE(session->hasCachedToken());
    if (c.signedOut) {
      EXPECT_EQ(session->state(), social::State::Created) << "closed and its token cleared";
    } else {
      EXPECT_EQ(session->state(), social::State::ClosedLoginFailed) << "left as the component has it";
    }
    EXPECT_TRUE(screen->emails.empty());
    EXPECT_TRUE(screen->profiles.empty());
  }
}

TEST_F(SocialGlue, RegisteringReadsTheWholeProfileOnceThenTheNextOpenSignsIn) {
  app->setIsRegistratingViaFacebook(true);
  openSignIn();
  ASSERT_TRUE(social::simulation::signInSucceeds(profile("ion@pescari.ro")));
  runloop::runUntilIdle();

  EXPECT_TRUE(logged("Session opened with 1"));
  ASSERT_EQ(screen->profiles.size(), 1u);
  EXPECT_EQ(screen->profiles[0]["email"].text(), "ion@pescari.ro");
  EXPECT_EQ(screen->profiles[0]["first_name"].text(), "Ion");
  EXPECT_TRUE(screen->emails.empty());
  EXPECT_FALSE(app->isRegistratingViaFacebook());
  EXPECT_EQ(screen->registeringWhenHeard, std::vector<bool>{false}) << "cleared before the profile arrived";

  fm::log::clearCaptured();
  openSignIn();  // already open: the open state comes again
  runloop::runUntilIdle();
  EXPECT_TRUE(logged("Session opened with 0"));
  EXPECT_EQ(screen->emails, std::vector<std::string>{"ion@pescari.ro"});
  EXPECT_EQ(screen->profiles.size(), 1u);
}

TEST_F(SocialGlue, ARegisteringSignInThatFailsStaysRegistering) {
  app->setIsRegistratingViaFacebook(true);
  openSignIn();
  ASSERT_TRUE(social::simulation::signInCancelled());
  runloop::runUntilIdle();
  EXPECT_TRUE(app->isRegistratingViaFacebook());
}

TEST_F(SocialGlue, OnlyAProfileWithAnEmailSignsSomeoneIn) {
  struct Case {
    const char* name;
    fm::Value email;
    bool signsIn;
  };
  const Case cases[] = {
      {"an address", "ana@pescari.ro", true},
      {"no email key", fm::Value(), false},
      {"a JSON null", fm::Value::null(), false},
      {"an empty text", "", false},
      {"a number", 42, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session::resetForTests();
    social::simulation::setUrlOpener([](const std::string& url, const std::string& source) {
      return fm::ui::Application::shared().handleOpenURL(url, source);
    });
    screen->emails.clear();
    openSignIn();
    ASSERT_TRUE(social::simulation::signInSucceeds(profile(c.email)));
    runloop::runUntilIdle();
    EXPECT_EQ(screen->emails.size(), c.signsIn ? 1u : 0u);
    if (c.signsIn) {
      EXPECT_EQ(screen->emails[0], c.email.text());
    }
    EXPECT_TRUE(alerts().empty()) << "nothing is shown as wrong";
  }
}

TEST_F(SocialGlue, AScreenGoneBeforeTheProfileArrivesReceivesNothing) {
  openSignIn();
  ASSERT_TRUE(social::simulation::signInSucceeds(profile("dan@pescari.ro")));
  runloop::runUntilIdle();
  ASSERT_EQ(screen->emails.size(), 1u) << "the first screen signs in";

  // A second screen opens the sign-in and closes before the profile comes back.
  int heard = 0;
  struct Counting : tk::TKFacebookStatesProtocolDelegate {
    int* heard;
    void loadUser(const std::string&) override { ++*heard; }
    void registerUser(const fm::Value&) override { ++*heard; }
  };
  auto second = std::make_shared<Counting>();
  second->heard = &heard;
  app->setFacebookDelegate(second);
  // Its sign-in completes: the handler asks for the profile, which comes back later.
  app->sessionStateChanged(Session::activeSession(), social::State::Open, std::nullopt);
  second.reset();  // the screen goes
  runloop::runUntilIdle();
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(screen->emails.size(), 1u) << "the earlier screen is not told either";
}

TEST_F(SocialGlue, AFailedProfileRequestIsToldAndClosesTheSignIn) {
  for (bool registering : {false, true}) {
    SCOPED_TRACE(registering ? "registering" : "signing in");
    app->setIsRegistratingViaFacebook(registering);
    social::simulation::failNextProfileRequest();
    openSignIn();
    ASSERT_TRUE(social::simulation::signInSucceeds(profile("ion@pescari.ro")));
    runloop::runUntilIdle();
    EXPECT_TRUE(screen->emails.empty());
    EXPECT_TRUE(screen->profiles.empty());
    auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Something went wrong");
    EXPECT_EQ(shown[0]->message(), std::string(tk::AppDelegate::kRetryMessagePrefix) +
                                       "An active access token must be used to query the user.");
    EXPECT_TRUE(shown[0]->clickButton("Cancel"));
    runloop::runUntilIdle();
    EXPECT_FALSE(Session::activeSession()->hasCachedToken()) << "the next tap asks afresh";
    EXPECT_EQ(Session::activeSession()->state(), social::State::Created);
  }
}

TEST_F(SocialGlue, AnAddressThatIsNotTheSocialNetworksIsNotHandled) {
  openSignIn();
  const char* addresses[] = {"http://pescari.ro/harta", "", "fb:/",
                             "fb1498274016253481://authorize/#nonce=nimic"};
  for (const char* url : addresses) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(fm::ui::Application::shared().handleOpenURL(url, "com.apple.mobilesafari"));
    runloop::runUntilIdle();
    EXPECT_EQ(Session::activeSession()->state(), social::State::Opening) << "nothing changes";
    EXPECT_TRUE(alerts().empty());
  }
}

TEST_F(SocialGlue, ComingBackWithoutAnAnswerIsACancel) {
  openSignIn();
  fm::ui::Application::shared().resignActive();
  fm::ui::Application::shared().becomeActive();
  runloop::runUntilIdle();
  EXPECT_TRUE(logged("User cancelled login"));
  EXPECT_EQ(Session::activeSession()->state(), social::State::Created);
  EXPECT_TRUE(alerts().empty());
}

TEST_F(SocialGlue, SigningOutClosesTheSignInAndForgetsTheToken) {
  openSignIn();
  ASSERT_TRUE(social::simulation::signInSucceeds(profile("ion@pescari.ro")));
  runloop::runUntilIdle();
  ASSERT_TRUE(Session::activeSession()->hasCachedToken());
  app->userLoggedOut();
  runloop::runUntilIdle();
  EXPECT_FALSE(Session::activeSession()->isOpen());
  EXPECT_FALSE(Session::activeSession()->hasCachedToken());
  EXPECT_TRUE(alerts().empty()) << "a plain close is no error";
}

TEST_F(SocialGlue, ShowMessageHasOneCancelButton) {
  app->showMessage("Mesaj", "Titlu");
  auto shown = alerts();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->title(), "Titlu");
  EXPECT_EQ(shown[0]->message(), "Mesaj");
  ASSERT_EQ(shown[0]->numberOfButtons(), 1);
  EXPECT_EQ(shown[0]->buttonTitle(0), "Cancel");
}

}  // namespace
