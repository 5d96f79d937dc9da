// The local store failing under the member: a store file that was damaged while the application
// was away, and a disk that fills during a places update. In both the member must end with every
// place, once the store can take them, and never with an update counted that was not stored.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/store_stack.h"
#include "core/widgets/store_failure_alert.h"
#include "map/places_list/locations_table_view_controller.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/store/coordinator.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

constexpr const char* kPlacesPath = "/mobileApi/locations/getAllLocations";
constexpr long long kFirstNewId = 900001;

class StoreFailureScenario : public ScenarioTest {
 protected:
  std::string storeFile() const { return home + "/Documents/" + StoreStack::kStoreBaseName + ".sqlite"; }

  // Places whose id is at least `fromId` in the store file, as another reader of the file sees
  // them: only what the application's saves brought there.
  long long placesInFile(long long fromId) {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(storeFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* q = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM TKLocation WHERE id >= ?", -1, &q, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(q, 1, fromId);
        if (sqlite3_step(q) == SQLITE_ROW) n = sqlite3_column_int64(q, 0);
      }
      sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return n;
  }

  std::shared_ptr<TKLocationsTableViewController> placesList() {
    auto navigation = std::dynamic_pointer_cast<fm::ui::NavigationController>(rootTabs()->viewControllers().at(1));
    return std::dynamic_pointer_cast<TKLocationsTableViewController>(navigation->viewControllers().front());
  }
};

// The store file was overwritten with noise while the application was away; the member comes
// back a day later. The noise is kept aside, the shipped places are on the map and in the list at
// once, and the update asks for everything changed since the shipped data (not since the day
// before, which would skip what the shipped store lacks); a later start finds it all stored.
TEST_F(StoreFailureScenario, ADamagedStoreIsReplacedByTheShippedOneAndTheUpdateBringsTheRest) {
  presetSignedIn();
  auto& state = ZPTManager::sharedManager();
  state.changeAppStatusTo(AppStatus::Synchronised);
  const fm::Date yesterday{fm::Date::now().seconds - 86400};
  state.changeUpdateDateFor(UpdateKind::Places, yesterday);
  state.changeUpdateDateFor(UpdateKind::Members, yesterday);
  std::string noise(5000, '\0');
  unsigned seed = 2026;
  for (char& c : noise) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  ASSERT_TRUE(fm::files::makeDirectories(home + "/Documents").ok());
  ASSERT_TRUE(fm::files::writeAtomically(storeFile(), std::string_view(noise)).ok());

  boot();
  RUN("idle");
  RUN("wait 3");
  RUN("idle");
  EXPECT_TRUE(fm::files::readText(storeFile() + ".damaged").valueOr("") == noise) << "kept for inspection";
  const auto forms = formsSentTo(kPlacesPath);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(formField(forms[0], "date"), fm::calendar::format(ZPTManager::shippedDataDate(), "yyyyMMdd"));
  EXPECT_GT(ZPTManager::sharedManager().locationsUpdate().seconds, yesterday.seconds);
  const std::size_t places = TKLocationsMutableArray::locationsArray().count();
  EXPECT_GT(places, 200u);

  relaunch();
  RUN("idle");
  RUN("wait 3");
  RUN("idle");
  EXPECT_EQ(formsSentTo(kPlacesPath).size(), 1u) << "the update took: no new one is due";
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().count(), places);
  RUN("tab 1");
  RUN("expect vizualizari");
}

// A pull whose places do not fit on the disk: the first failed save ends the import, the member
// is told once that the phone is full, the places date stays, and the next pull asks from the
// same date; once there is room, it stores every place.
TEST_F(StoreFailureScenario, APullThatFillsTheDiskIsNotAnUpdateAndTheNextPullAsksAgain) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  auto& state = ZPTManager::sharedManager();
  state.changeUpdateDateFor(UpdateKind::Places, fm::Date{fm::Date::now().seconds - 3 * 86400});
  const fm::Date before = state.locationsUpdate();

  // Thirty changed places, each needing pages of its own in the store.
  fm::Value locations = fm::Value::newList();
  for (long long id = kFirstNewId; id < kFirstNewId + 30; ++id) {
    locations.append(fm::Value::dict({{"id", fm::Value(id)},
                                      {"name", fm::Value("Balta " + std::to_string(id))},
                                      {"gps_lat", fm::Value("45.5")},
                                      {"gps_long", fm::Value("25.5")},
                                      {"type_name", fm::Value("Lac")},
                                      {"pin", fm::Value("pin_lac")},
                                      {"zoom", fm::Value(10)},
                                      {"views", fm::Value(0)},
                                      {"informatii_generale", fm::Value(std::string(8000, 'a'))},
                                      {"informatii_specifice", fm::Value::newDict()}}));
  }
  stubReply(kPlacesPath, 200, fm::json::write(fm::Value::dict({{"valid", fm::Value(true)}, {"locations", locations}})));
  auto coordinator = StoreStack::shared()->persistentStoreCoordinator();
  ASSERT_TRUE(coordinator->limitGrowthTo(0).ok());

  RUN("tab 1");
  const std::size_t sentBefore = formsSentTo(kPlacesPath).size();
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  EXPECT_FALSE(placesList()->refreshControl()->isRefreshing());
  RUN(std::string("expect ") + kStorageFullAlertTitle);
  RUN("alert Ok");
  EXPECT_FALSE(run("alert Ok").ok()) << "told once, not once per place";
  EXPECT_EQ(state.locationsUpdate(), before);
  EXPECT_LT(placesInFile(kFirstNewId), 30);

  ASSERT_TRUE(coordinator->limitGrowthTo(100000).ok());
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  EXPECT_FALSE(run("alert Ok").ok());
  const auto forms = formsSentTo(kPlacesPath);
  ASSERT_EQ(forms.size(), sentBefore + 2);
  EXPECT_EQ(formField(forms[sentBefore], "date"), fm::calendar::format(before, "yyyyMMdd"));
  EXPECT_EQ(formField(forms[sentBefore + 1], "date"), fm::calendar::format(before, "yyyyMMdd"));
  EXPECT_GT(state.locationsUpdate().seconds, before.seconds);
  EXPECT_EQ(placesInFile(kFirstNewId), 30);
}

}  // namespace
}  // namespace tk::testing
