// The pull-to-refresh title of the members list and of the places list names only an update that
// happened: a pull whose update fails (the server down, a reply that is no JSON) ends and leaves
// the title as it was; the next pull, once the server answers, tells the time of its update.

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
};

void PrintTo(const ListPull& pull, std::ostream* out) { *out << pull.name; }

const ListPull kListPulls[] = {
    {"MembersServerDown", 3, "/mobileApi/users/getAllUsers", 0},
    {"MembersNoJson", 3, "/mobileApi/users/getAllUsers", 502},
    {"PlacesServerDown", 1, "/mobileApi/locations/getAllLocations", 0},
    {"PlacesNoJson", 1, "/mobileApi/locations/getAllLocations", 502},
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
    stubReply(GetParam().path, GetParam().status, "<html><body>Bad Gateway</body></html>", "text/html");
  RUN("pull");
  RUN("wait 1");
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
