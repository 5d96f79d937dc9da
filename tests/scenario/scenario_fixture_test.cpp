// The fixture itself: a fresh install talks to a fresh server, a preset sign-in survives the
// launch, a relaunch keeps the home and the phone's time, and a stopped server comes back on its port.

#include "tests/scenario/scenario_fixture.h"

#include <optional>

#include "core/state/zpt_manager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"

namespace tk::testing {
namespace {

TEST_F(ScenarioTest, AFreshInstallLaunchesSignedOut) {
  boot();
  RUN("expect-state hasMainTabMenu true");
  RUN("expect-state loginStatus 203");
}

TEST_F(ScenarioTest, APresetSignInIsTheServersMember) {
  presetSignedIn();
  boot();
  RUN("expect-state loginStatus 201");
  auto user = ZPTManager::sharedManager().infoUser();
  ASSERT_TRUE(user.isList());
  EXPECT_EQ(user.last()["email"].text(), kSeedEmail);
}

TEST_F(ScenarioTest, ARefusedPresetFailsTheTest) {
  EXPECT_FALSE(post("/mobileApi/users/userLogin", {{"email", kSeedEmail}, {"password", "gresit"}})["valid"]
                   .boolValue());
}

TEST_F(ScenarioTest, RelaunchKeepsTheHomeAndThePhonesTime) {
  presetSignedIn();
  boot();
  RUN("wait 3600");
  relaunch();
  RUN("expect-state loginStatus 201");
  // The phone's clock ran on while the application was away: it does not go back.
  EXPECT_EQ(fm::Date::now().seconds, fm::dispatch::runloop::kDefaultPhoneTime + 3600);
}

TEST_F(ScenarioTest, TheServerRestartsOnItsPort) {
  int before = requestsTo("/mobileApi/users/getAllUsers");
  stopServer();
  EXPECT_TRUE(post("/mobileApi/users/getAllUsers", {{"date", "20000101"}}).isNothing());
  restartServer();
  auto reply = post("/mobileApi/users/getAllUsers", {{"date", "20000101"}});
  EXPECT_TRUE(reply["users"].isList());
  EXPECT_EQ(requestsTo("/mobileApi/users/getAllUsers"), before + 1);
}

TEST_F(ScenarioTest, AStubbedPathAnswersForTheRouteUntilCleared) {
  const std::string path = "/mobileApi/users/getAllUsers";
  stubReply(path, 401, R"({"valid":false,"errormessage":"Nu."})");
  auto refused = post(path, {{"date", "20000101"}});
  EXPECT_FALSE(refused["valid"].boolValue());
  EXPECT_EQ(refused["errormessage"].text(), "Nu.");
  EXPECT_TRUE(refused["users"].isNothing());

  // It survives a restart, as the server's own routes do.
  restartServer();
  stubReply(path, 200, "not json");
  EXPECT_TRUE(post(path, {{"date", "20000102"}}).isNothing());

  clearStub(path);
  EXPECT_TRUE(post(path, {{"date", "20000103"}})["users"].isList());

  // Every request is recorded, decoded and without the token, stubbed or not.
  const auto forms = formsSentTo(path);
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_EQ(forms[0], (FormFields{{"date", "20000101"}}));
  EXPECT_EQ(forms[2], (FormFields{{"date", "20000103"}}));
  EXPECT_TRUE(formsSentTo("/mobileApi/users/userLogin").empty());
}

TEST_F(ScenarioTest, TheVideoServiceIsTheFixturesServerAndThePhonesTimeIsManual) {
  boot();
  EXPECT_EQ(fm::settings().videoServiceAddress, serverAddress());
  EXPECT_EQ(fm::settings().videoImageHost, serverAddress());
  // A thumbnail read as the screens read them: blocking, on a worker queue.
  std::optional<fm::Result<fm::net::Response>> still;
  fm::dispatch::async(fm::dispatch::global(),
                      [&] { still.emplace(fm::net::getBlocking(fm::videoThumbnailAddress("yCWKRh6p_bq"))); });
  RUN("idle");
  ASSERT_TRUE(still.has_value());
  ASSERT_TRUE(still->ok()) << still->error().description();
  EXPECT_EQ((*still)->status, 200);
  EXPECT_EQ((*still)->body.substr(0, 2), "\xff\xd8");  // a JPEG

  EXPECT_EQ(fm::Date::now().seconds, fm::dispatch::runloop::kDefaultPhoneTime);
  RUN("wait 3600");
  EXPECT_EQ(fm::Date::now().seconds, fm::dispatch::runloop::kDefaultPhoneTime + 3600);
}

TEST_F(ScenarioTest, AFailingLineSaysWhy) {
  boot();
  auto r = run("tap Nimic-de-felul-acesta");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("Nimic-de-felul-acesta"), std::string::npos);
}

}  // namespace
}  // namespace tk::testing
