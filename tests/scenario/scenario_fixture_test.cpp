// The fixture itself: a fresh install talks to a fresh server, a preset sign-in survives the
// launch, a relaunch keeps the home, and a stopped server comes back on its port.

#include "tests/scenario/scenario_fixture.h"

#include "core/state/zpt_manager.h"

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
  EXPECT_FALSE(post("/mobileApi/users/userLogin", {{"email", kSeedEmail}, {"password", "gresit"}})["valid"].boolValue());
}

TEST_F(ScenarioTest, RelaunchKeepsTheHome) {
  presetSignedIn();
  boot();
  relaunch();
  RUN("expect-state loginStatus 201");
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

TEST_F(ScenarioTest, AFailingLineSaysWhy) {
  boot();
  auto r = run("tap Nimic-de-felul-acesta");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("Nimic-de-felul-acesta"), std::string::npos);
}

}  // namespace
}  // namespace tk::testing
