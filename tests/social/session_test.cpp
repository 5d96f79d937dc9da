#include "platform/social/session.h"

#include <gtest/gtest.h>

#include "platform/dispatch/dispatch.h"

using namespace fm::social;
namespace runloop = fm::dispatch::runloop;

namespace {

struct Heard {
  State state;
  std::optional<Error> error;
};

class Social : public ::testing::Test {
 protected:
  void SetUp() override {
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    Session::resetForTests();
  }
  void open() {
    Session::activeSession()->openWithReadPermissions(
        {"public_profile", "email"}, [this](const SessionRef&, State s, const std::optional<Error>& e) {
          heard.push_back({s, e});
        });
  }
  std::vector<Heard> heard;
};

}  // namespace

TEST_F(Social, SuccessfulSignInOpensAndGivesTheProfile) {
  open();
  EXPECT_EQ(Session::activeSession()->state(), State::Opening);
  fm::Value profile = fm::Value::dict({{"email", "ion@example.ro"}, {"first_name", "Ion"}, {"id", "42"}});
  ASSERT_TRUE(simulation::signInSucceeds(profile));
  runloop::runUntilIdle();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].state, State::Open);
  EXPECT_FALSE(heard[0].error);
  EXPECT_TRUE(Session::activeSession()->hasCachedToken());

  fm::Value got;
  Session::activeSession()->requestMe([&](const fm::Value& p, const std::optional<Error>& e) {
    EXPECT_FALSE(e);
    got = p;
  });
  EXPECT_TRUE(got.isAbsent());  // answered later, on the main queue
  runloop::runUntilIdle();
  EXPECT_EQ(got["email"].text(), "ion@example.ro");
}

TEST_F(Social, OpeningAnOpenSignInReportsOpenAgain) {
  open();
  simulation::signInSucceeds(fm::Value::dict({{"email", "a@b.ro"}}));
  runloop::runUntilIdle();
  open();
  runloop::runUntilIdle();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].state, State::Open);
}

TEST_F(Social, ErrorsAreClassified) {
  struct Case {
    std::function<bool()> outcome;
    ErrorCategory category;
  } cases[] = {
      {[] { return simulation::signInCancelled(); }, ErrorCategory::UserCancelled},
      {[] { return simulation::signInNeedsRenewal(); }, ErrorCategory::Reauthorize},
      {[] { return simulation::signInFailsWithMessage("Parola greșită"); }, ErrorCategory::UserMessage},
      {[] {
         return simulation::signInFailsWithReply(fm::Value::dict(
             {{"body", fm::Value::dict({{"error", fm::Value::dict({{"message", "code 190"}})}})}}));
       },
       ErrorCategory::Other},
  };
  for (auto& c : cases) {
    SetUp();
    heard.clear();
    open();
    ASSERT_TRUE(c.outcome());
    runloop::runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].state, State::ClosedLoginFailed);
    ASSERT_TRUE(heard[0].error);
    EXPECT_EQ(heard[0].error->category, c.category);
    EXPECT_FALSE(Session::activeSession()->hasCachedToken());
  }
}

TEST_F(Social, ForeignUrlsAreNotHandledAndChangeNothing) {
  open();
  EXPECT_FALSE(Session::activeSession()->handleOpenURL("http://example.ro/x", "com.other"));
  EXPECT_FALSE(
      Session::activeSession()->handleOpenURL(Session::callbackScheme() + "://authorize/#nonce=forged", "x"));
  runloop::runUntilIdle();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(Session::activeSession()->state(), State::Opening);
}

TEST_F(Social, CallbacksGoThroughTheApplicationsUrlOpener) {
  std::vector<std::string> urls;
  simulation::setUrlOpener([&](const std::string& url, const std::string& source) {
    urls.push_back(url);
    return Session::activeSession()->handleOpenURL(url, source);
  });
  open();
  EXPECT_TRUE(simulation::signInSucceeds(fm::Value::dict({})));
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0].rfind(Session::callbackScheme() + "://", 0), 0u);
}

TEST_F(Social, NoPendingSignInMeansNoOutcome) {
  EXPECT_FALSE(simulation::signInSucceeds(fm::Value::dict({})));
}

TEST_F(Social, CloseClearsTheTokenAndProfileRequestsThenFail) {
  open();
  simulation::signInSucceeds(fm::Value::dict({{"email", "a@b.ro"}}));
  runloop::runUntilIdle();
  Session::activeSession()->closeAndClearTokenInformation();
  EXPECT_FALSE(Session::activeSession()->hasCachedToken());
  bool failed = false;
  Session::activeSession()->requestMe(
      [&](const fm::Value&, const std::optional<Error>& e) { failed = e.has_value(); });
  runloop::runUntilIdle();
  EXPECT_TRUE(failed);
}

TEST_F(Social, BecomingActiveWhileOpeningCountsAsCancelled) {
  open();
  Session::activeSession()->handleDidBecomeActive();
  runloop::runUntilIdle();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].error->category, ErrorCategory::UserCancelled);
}
