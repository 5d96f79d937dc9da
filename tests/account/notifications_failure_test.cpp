// The notifications list when its request fails: the server down, a refusal, a reply of another
// shape. The member is told each time (opening the list and pulling it are both asked for); the
// failed request changes nothing (the rows stored before show, no empty state, the same date), a
// pull ends, its title still invites to pull, and the next pull asks again, from the same day,
// and brings the notifications once the server answers.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/widgets/refresh_titles.h"
#include "platform/foundation/calendar.h"
#include "tests/account/account_support.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

constexpr const char* kNotificationsPath = "/mobileApi/users/getUserNotifications";

struct PullFailure {
  const char* name;
  int status;  // the stubbed answer's status; 0: the server is down
  const char* body;
  const char* contentType;
  const char* alertTitle;  // what the member is told
  const char* alertMessage;
};

void PrintTo(const PullFailure& failure, std::ostream* out) { *out << failure.name; }

constexpr const char* kJson = "application/json; charset=utf-8";

constexpr const char* kConnection = "Probleme cu conexiunea la internet.";

const PullFailure kPullFailures[] = {
    {"ServerDown", 0, "", "", "Conexiune", kConnection},
    {"Refused", 400, R"({"valid":false,"errormessage":"Identificatorul membrului nu este valid."})", kJson,
     "Eroare", "Identificatorul membrului nu este valid."},
    {"ValidWithoutNotifications", 200, R"({"valid":true})", kJson, "Eroare",
     "Probleme cu comunicarea către server. Încercați mai târziu."},
    {"NoJson", 502, "<html><body>Bad Gateway</body></html>", "text/html", "Conexiune", kConnection},
};

class NotificationsScenario : public ScenarioTest {
 protected:
  // A signed-in member on the map with the account drawer open.
  void openTheAccountDrawer() {
    presetSignedIn();
    boot();
    RUN("wait 2");
    loadPlacesIfTheMapHasNot();
    RUN("drawer right");
    RUN("wait 1");
  }
};

class NotificationsPullFailure : public NotificationsScenario, public ::testing::WithParamInterface<PullFailure> {
 protected:
  void fail() {
    if (GetParam().status == 0)
      stopServer();
    else
      stubReply(kNotificationsPath, GetParam().status, GetParam().body, GetParam().contentType);
  }
  void recover() {
    if (GetParam().status == 0)
      restartServer();
    else
      clearStub(kNotificationsPath);
  }
  // The member is told why nothing came, and closes the alert.
  void expectTold() {
    RUN(std::string("expect ") + GetParam().alertTitle);
    RUN(std::string("expect ") + GetParam().alertMessage);
    RUN("alert Ok");
  }
  // The "date" field of the last notifications request that reached the server.
  std::string lastDateAsked() {
    const auto forms = formsSentTo(kNotificationsPath);
    return forms.empty() ? "(none)" : formField(forms.back(), "date");
  }
};

TEST_P(NotificationsPullFailure, AFailedRequestChangesNothingAndTheNextPullAsksAgain) {
  openTheAccountDrawer();
  const fm::Date notificationsDate = ZPTManager::sharedManager().notificationsUpdate();
  const std::string day = fm::calendar::format(notificationsDate, "yyyyMMdd");

  fail();
  RUN("tap Notificări");
  RUN("wait 1");
  expectTold();
  auto list = TKNotificationsTableViewController::current();
  ASSERT_TRUE(list);
  auto refresh = list->refreshControl();
  RUN("expect-state notificationsRows 0");
  EXPECT_FALSE(list->emptyStateLabel()) << "nothing says there are no notifications: nobody knows";
  EXPECT_EQ(ZPTManager::sharedManager().notificationsUpdate(), notificationsDate);

  // A pull that fails ends, and its title names no update.
  RUN("pull");
  RUN("wait 1");
  expectTold();
  EXPECT_FALSE(refresh->isRefreshing());
  EXPECT_EQ(refresh->title(), kPullToRefreshTitle);
  EXPECT_EQ(ZPTManager::sharedManager().notificationsUpdate(), notificationsDate);
  RUN("expect-state notificationsRows 0");
  RUN("expect-log error ");

  // Once the server answers, the next pull goes out, asks from the same day and brings them.
  recover();
  const std::size_t asked = formsSentTo(kNotificationsPath).size();
  RUN("pull");
  RUN("wait 1");
  EXPECT_EQ(formsSentTo(kNotificationsPath).size(), asked + 1);
  EXPECT_EQ(lastDateAsked(), day);
  RUN("expect-state notificationsRows 8");
  EXPECT_FALSE(refresh->isRefreshing());
  EXPECT_EQ(refresh->title(), lastUpdateTitle(fm::Date::now()));
  EXPECT_GT(ZPTManager::sharedManager().notificationsUpdate(), notificationsDate);
}

// Notifications stored by an earlier opening are the member's: a list opened while its request
// fails shows them (and says why nothing new came) instead of a blank page; the date stays.
TEST_P(NotificationsPullFailure, TheStoredNotificationsShowWhenTheRequestFails) {
  openTheAccountDrawer();
  RUN("tap Notificări");
  RUN("wait 1");
  RUN("expect-state notificationsRows 8");
  RUN("tap @back-arrow");
  RUN("wait 1");
  const fm::Date notificationsDate = ZPTManager::sharedManager().notificationsUpdate();

  fail();
  RUN("tap Notificări");
  RUN("wait 1");
  expectTold();
  RUN("expect-state notificationsRows 8");
  RUN("expect A comentant la Râul Someșul Cald.");
  auto list = TKNotificationsTableViewController::current();
  ASSERT_TRUE(list);
  EXPECT_FALSE(list->emptyStateLabel());
  EXPECT_EQ(ZPTManager::sharedManager().notificationsUpdate(), notificationsDate);

  // A pull that fails too keeps them.
  RUN("pull");
  RUN("wait 1");
  expectTold();
  RUN("expect-state notificationsRows 8");
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
  EXPECT_EQ(ZPTManager::sharedManager().notificationsUpdate(), notificationsDate);
}

INSTANTIATE_TEST_SUITE_P(Failures, NotificationsPullFailure, ::testing::ValuesIn(kPullFailures),
                         [](const ::testing::TestParamInfo<PullFailure>& info) { return info.param.name; });

// A pull whose update fails leaves the title of the last update that succeeded.
TEST_F(NotificationsScenario, TheTitleKeepsTheLastUpdateThatSucceeded) {
  openTheAccountDrawer();
  RUN("tap Notificări");
  RUN("wait 1");
  auto list = TKNotificationsTableViewController::current();
  ASSERT_TRUE(list);
  RUN("pull");
  RUN("wait 1");
  const std::string succeeded = list->refreshControl()->title();
  EXPECT_EQ(succeeded, lastUpdateTitle(fm::Date::now()));

  RUN("wait 600");
  stopServer();
  RUN("pull");
  RUN("wait 1");
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
  EXPECT_EQ(list->refreshControl()->title(), succeeded);
  RUN("expect-state notificationsRows 8");
  RUN("expect Probleme cu conexiunea la internet.");
  RUN("alert Ok");
}

}  // namespace
}  // namespace tk::testing
