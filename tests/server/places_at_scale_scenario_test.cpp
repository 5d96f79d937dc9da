// The application against a reference server that holds 100,000 places: its first places update
// arrives whole, before the application's 30 seconds without progress run out.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>

#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "platform/foundation/json.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

constexpr int kAddedPlaces = 100'000;

// Adds places to the server's database, each a copy of a seeded place under a new id and name,
// changed today (so every update from before today carries them).
void addPlaces(const std::string& dataDir, int count) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dataDir + "/fishmap.sqlite").c_str(), &db), SQLITE_OK);
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT doc, type_id FROM places ORDER BY id LIMIT 1", -1, &q, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  auto model = fm::json::parse(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  const sqlite3_int64 type = sqlite3_column_int64(q, 1);
  sqlite3_finalize(q);
  ASSERT_TRUE(model.ok());
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  const int today = (utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday;

  ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO places(id, owner_id, type_id, changed_day, doc) VALUES(?, NULL, ?, ?, ?)",
                               -1, &q, nullptr),
            SQLITE_OK);
  for (int i = 0; i < count; ++i) {
    const sqlite3_int64 id = 1'000'000 + i;
    fm::Value doc = model->deepCopy();
    doc.set("id", static_cast<long long>(id));
    doc.set("name", "Balta " + std::to_string(i));
    const std::string text = fm::json::write(doc);
    sqlite3_bind_int64(q, 1, id);
    sqlite3_bind_int64(q, 2, type);
    sqlite3_bind_int64(q, 3, today);
    sqlite3_bind_text(q, 4, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(q), SQLITE_DONE);
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

class PlacesAtScaleScenario : public ScenarioTest {};

TEST_F(PlacesAtScaleScenario, TheFirstUpdateOfAHundredThousandPlacesArrivesWhole) {
  addPlaces(serverDataDir(), kAddedPlaces);
  // A member signed in before, whose last places update was seven hours ago: the map asks for
  // the places changed since, which are all of the added ones.
  presetSignedIn();
  auto& state = ZPTManager::sharedManager();
  state.changeAppStatusTo(AppStatus::Synchronised);
  state.changeUpdateDateFor(UpdateKind::Places, fm::Date{fm::Date::now().seconds - 7 * 3600});
  const fm::Date before = state.locationsUpdate();
  boot();
  RUN("idle");
  RUN("wait 3");
  RUN("idle");
  EXPECT_EQ(requestsTo("/mobileApi/locations/getAllLocations"), 1);
  // The reply was taken in: the places date moved on, and every added place is known.
  EXPECT_GT(state.locationsUpdate().seconds, before.seconds);
  EXPECT_GE(TKLocationsMutableArray::locationsArray().count(), static_cast<std::size_t>(kAddedPlaces));
}

}  // namespace
}  // namespace tk::testing
