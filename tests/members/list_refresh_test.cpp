// The pull-to-refresh title of the members list and of the places list names only an update that
// happened: a pull whose update fails (the server down, a reply that is no JSON, a refusal) ends,
// tells the member why, and leaves the title as it was; the next pull, once the server answers,
// tells the time of its update.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/widgets/refresh_titles.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

struct ListPull {
  const char* name;
  int tab;
  const char* path;  // what its update asks
  int status;        // the stubbed answer's status; 0: the server is down
  const char* body;  // the stubbed answer
  const char* alertTitle;
  const char* alertMessage;
};

void PrintTo(const ListPull& pull, std::ostream* out) { *out << pull.name; }

constexpr const char* kMembers = "/mobileApi/users/getAllUsers";
constexpr const char* kPlaces = "/mobileApi/locations/getAllLocations";
constexpr const char* kBadGateway = "<html><body>Bad Gateway</body></html>";
constexpr const char* kConnection = "Probleme cu conexiunea la internet.";

const ListPull kListPulls[] = {
    {"MembersServerDown", 3, kMembers, 0, "", "Înregistrare", kConnection},
    {"MembersNoJson", 3, kMembers, 502, kBadGateway, "Înregistrare", kConnection},
    {"MembersRefused", 3, kMembers, 401, R"({"valid":false,"errormessage":"Cheia de acces nu este valida."})",
     "Eroare", "Cheia de acces nu este valida."},
    {"PlacesServerDown", 1, kPlaces, 0, "", "Conexiune", kConnection},
    {"PlacesNoJson", 1, kPlaces, 502, kBadGateway, "Conexiune", kConnection},
    {"PlacesRefusedWithoutReason", 1, kPlaces, 200, R"({"valid":true,"locations":"nicio locatie"})", "Eroare",
     "Probleme cu comunicarea către server. Încercați mai târziu."},
};

class ListRefreshTitle : public ScenarioTest, public ::testing::WithParamInterface<ListPull> {
 protected:
  std::shared_ptr<fm::ui::RefreshControl> refreshOfTheTab() {
    auto navigation =
        std::dynamic_pointer_cast<fm::ui::NavigationController>(rootTabs()->viewControllers().at(GetParam().tab));
    auto list = std::dynamic_pointer_cast<fm::ui::TableViewController>(navigation->viewControllers().front());
    return list ? list->refreshControl() : nullptr;
  }
};

TEST_P(ListRefreshTitle, AFailedPullKeepsTheTitleAndTheNextOneTellsItsUpdate) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  RUN("tab " + std::to_string(GetParam().tab));
  RUN("wait 1");
  RUN("idle");
  auto refresh = refreshOfTheTab();
  ASSERT_TRUE(refresh);
  ASSERT_EQ(refresh->title(), kPullToRefreshTitle);

  if (GetParam().status == 0)
    stopServer();
  else
    stubReply(GetParam().path, GetParam().status, GetParam().body,
              GetParam().body[0] == '{' ? "application/json; charset=utf-8" : "text/html");
  RUN("pull");
  RUN("wait 1");
  RUN(std::string("expect ") + GetParam().alertTitle);
  RUN(std::string("expect ") + GetParam().alertMessage);
  RUN("alert Ok");
  EXPECT_FALSE(refresh->isRefreshing());
  EXPECT_EQ(refresh->title(), kPullToRefreshTitle) << "no update happened";

  if (GetParam().status == 0)
    restartServer();
  else
    clearStub(GetParam().path);
  const int asked = requestsTo(GetParam().path);
  RUN("wait 120");
  RUN("pull");
  RUN("wait 1");
  EXPECT_EQ(requestsTo(GetParam().path), asked + 1);
  EXPECT_FALSE(refresh->isRefreshing());
  EXPECT_EQ(refresh->title(), lastUpdateTitle(fm::Date::now()));
}

INSTANTIATE_TEST_SUITE_P(Lists, ListRefreshTitle, ::testing::ValuesIn(kListPulls),
                         [](const ::testing::TestParamInfo<ListPull>& info) { return info.param.name; });

}  // namespace
}  // namespace tk::testing
