// A signed-in member opens the left drawer by the map's own bar button, ticks two place types, unticks one and searches a
// text: the shared selection and search text follow, and the screen that installed the finder
// hears of the search once, as a places search.

#include <gtest/gtest.h>

#include "map/finder/side_menu_manager.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

struct SearchRecorder : TKLocationFinderCustomSearchDelegate {
  std::vector<int> kinds;
  void mustSearchInViewsFor(int searchKind) override { kinds.push_back(searchKind); }
};

TEST_F(ScenarioTest, TheFinderTicksTypesAndSearchesAText) {
  presetSignedIn();
  boot();
  RUN("wait 2");
  RUN("tap @searchNavigationBarButtonItem");
  RUN("wait 0.5");
  RUN("expect Locuri de pescuit");
  RUN("expect Caută o locație");

  // Whatever screen installed the finder, this test listens in its place from now on.
  auto recorder = std::make_shared<SearchRecorder>();
  TKSideMenuManager::sharedLocationManager()->setCustomLocationsSearchDelegate(recorder);

  RUN("tap Restaurante");
  RUN("tap Evenimente");
  RUN(R"(expect-state selectedTypes ["Restaurante","Evenimente"])");
  RUN("tap Restaurante");
  RUN(R"(expect-state selectedTypes ["Evenimente"])");
  EXPECT_TRUE(recorder->kinds.empty()) << "ticking searches nothing by itself";

  RUN("tap Caută o locație");
  RUN("type lac");
  RUN("toolbar Anulează");
  RUN("expect-state searchString null");
  RUN("tap lac");
  RUN("type ul");
  RUN("key search");
  RUN("expect-state searchString null");
  EXPECT_TRUE(recorder->kinds.empty()) << "the keyboard's own search key starts nothing";
  RUN("toolbar Caută");
  RUN(R"(expect-state searchString "lacul")");
  RUN("expect-log IN SEARCH BAR TRIMITE");
  EXPECT_EQ(recorder->kinds, std::vector<int>{SearchKind::Places});
  RUN(R"(expect-state selectedTypes ["Evenimente"])");
}

}  // namespace
}  // namespace tk::testing
