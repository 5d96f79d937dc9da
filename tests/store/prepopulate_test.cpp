// The shipped store made from the seed replies.

#include <sqlite3.h>

#include <set>

#include "core/codestyle/code_style.h"
#include "core/store/tk_model.h"
#include "core/unarchive/unarchiver.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/store/context.h"
#include "store_test_support.h"
#include "tools/make_prepopulated/prepopulate.h"

namespace {

using fm::Value;
using fm::store::FetchRequest;

const std::string kFixtures = STORE_FIXTURES;

std::string journalMode(const std::string& path) {
  sqlite3* db = nullptr;
  std::string mode;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return mode;
}

class PrepopulateTest : public ::testing::Test {
 protected:
  void SetUp() override { fm::log::setEcho(false); }
  // Each call builds a new coordinator on the TKModel schema and attaches the SQLite file at path.
  // EXPECT rather than ASSERT is used here, so a failed attach shows up again in the later fetches
  // instead of stopping the helper.
  std::shared_ptr<fm::store::Context> open(const std::string& path) {
    coordinator = std::make_shared<fm::store::Coordinator>(tk::TKModel());
    EXPECT_TRUE(coordinator->addSQLiteStore(path).ok());
    return fm::store::Context::create(coordinator);
  }
  // Holds each test's output. The directory-entry counts below assume nothing else writes into it.
  storetest::ScratchDir dir;
  std::shared_ptr<fm::store::Coordinator> coordinator;
};

// The fixtures hold 3 places and 2 members. A self-contained store has no "-wal" sidecar, is left
// in "delete" journal mode, and is the only entry in the scratch directory, so no journal or
// temporary files are left behind.
TEST_F(PrepopulateTest, StoresTheSeedPlacesAndMembersInOneSelfContainedFile) {
  const std::string out = dir / "shipped.sqlite";
  auto made = tk::makePrepopulatedStore(kFixtures + "/places.json", kFixtures + "/members.json", out);
  ASSERT_TRUE(made.ok()) << made.error().description();
  EXPECT_EQ(made->places, 3);
  EXPECT_EQ(made->members, 2);
  EXPECT_FALSE(fm::files::exists(out + "-wal"));
  EXPECT_EQ(journalMode(out), "delete");
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      1);

  auto context = open(out);
  // Place 11 checks the type-specific fields stored as attributes, zoom stored as zoom_level, and
  // last_comments kept as an archived list that unarchives to one entry.
  auto snagov = context->fetchObjects(FetchRequest::all("TKLocation").where("id", Value(11)));
  ASSERT_TRUE(snagov.ok());
  ASSERT_EQ(snagov->size(), 1u);
  const auto& p = snagov->front();
  EXPECT_EQ(p->valueForKey("pescuitDinBarca"), Value("Da"));
  EXPECT_EQ(p->valueForKey("locNadit"), Value("Nu"));
  EXPECT_EQ(p->valueForKey("eMail"), Value("snagov@exemplu.ro"));
  EXPECT_EQ(p->valueForKey("zoom_level"), Value(9));
  EXPECT_EQ(tk::unarchiveToArray(p->valueForKey("last_comments")).count(), 1u);
  auto greaca = context->fetchObjects(FetchRequest::all("TKLocation").where("id", Value(12)));
  ASSERT_TRUE(greaca.ok() && greaca->size() == 1u);
  // The weight is stored as text, so it compares equal to Value("14") and not to a number.
  EXPECT_EQ(greaca->front()->valueForKey("greutateTotalaCapturiKg"), Value("14"));
  EXPECT_EQ(greaca->front()->valueForKey("zoom_level"), Value(7));
  // The notification table exists but the seed adds no rows to it. valueOr(-1) makes a failed
  // count differ from zero.
  EXPECT_EQ(context->count(FetchRequest::all("TKNotification")).valueOr(-1), 0);
  auto ana = context->fetchObjects(FetchRequest::all("TKFriend").where("id", Value(2)));
  ASSERT_TRUE(ana.ok() && ana->size() == 1u);
  EXPECT_EQ(ana->front()->valueForKey("numberofcomments"), Value("0"));
}

// The seed the build ships: every place of every type keeps every one of its fields, and every
// member its lists, with nothing skipped on the way.
TEST_F(PrepopulateTest, TheShippedSeedIsStoredWhole) {
  // The full seed comes from FISHMAP_SEED, and the test is skipped when its places file is
  // missing.
  const std::string seed = FISHMAP_SEED;
  if (!fm::files::exists(seed + "/places.json")) GTEST_SKIP() << "no seed places";
  // The captured log is cleared first, so the empty-log check after the build shows that building
  // logged nothing.
  fm::log::clearCaptured();
  const std::string out = dir / "shipped.sqlite";
  auto made = tk::makePrepopulatedStore(seed + "/places.json", seed + "/members.json", out);
  ASSERT_TRUE(made.ok()) << made.error().description();
  EXPECT_EQ(fm::log::captured(), std::vector<std::string>{});

  auto places = fm::json::parse(fm::files::readText(seed + "/places.json").valueOr(""));
  ASSERT_TRUE(places.ok());
  const Value list = places.value()["locations"];
  ASSERT_TRUE(list.isList());
  EXPECT_EQ(made->places, static_cast<long long>(list.count()));
  auto context = open(out);
  std::set<std::string> types;
  for (const Value& item : *list.listRef()) {
    // Labels any failure inside the loop with the place's name.
    SCOPED_TRACE(item["name"].text());
    auto found =
        context->fetchObjects(FetchRequest::all("TKLocation").where("id", Value(item["id"].intValue())));
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->size(), 1u);
    const auto& p = found->front();
    types.insert(std::string(item["type_name"].text()));
    for (const char* key : {"name", "type_name", "pin", "gps_lat", "gps_long", "informatii_generale"})
      EXPECT_EQ(p->valueForKey(key), item[key]) << key;
    // The seed's "zoom" key is stored as zoom_level. Both sides are compared as integers.
    EXPECT_EQ(p->valueForKey("zoom_level").intValue(), item["zoom"].intValue());
    EXPECT_EQ(p->valueForKey("views").intValue(), item["views"].intValue());
    std::size_t fields = 0;
    // Each label under informatii_specifice has to appear under its camelCasification key with the
    // same value.
    for (const auto& [label, value] : item["informatii_specifice"].dictRef()->items()) {
      EXPECT_EQ(p->valueForKey(tk::camelCasification(label)), value) << label;
      ++fields;
    }
    // All type-specific attributes present on the object are counted. Matching the label count
    // means the only type-specific attributes set on the place are the ones its labels map to.
    std::size_t stored = 0;
    for (const std::string& attribute : tk::locationTypeSpecificAttributes())
      stored += p->valueForKey(attribute).isAbsent() ? 0 : 1;
    EXPECT_EQ(stored, fields);
    // These lists are stored archived, and unarchiveToArray turns them back into lists to compare
    // with the JSON.
    for (const char* key : {"images", "largeimages", "movies", "last_comments"})
      EXPECT_EQ(tk::unarchiveToArray(p->valueForKey(key)), item[key]) << key;
  }
  // Requires the seed to cover more than one place type.
  EXPECT_GT(types.size(), 1u);

  auto members = fm::json::parse(fm::files::readText(seed + "/members.json").valueOr(""));
  // The members file is optional; if it is missing or unparsable, the member checks are skipped.
  if (!members.ok()) return;
  const Value users = members.value()["users"];
  EXPECT_EQ(made->members, static_cast<long long>(users.count()));
  for (const Value& user : *users.listRef()) {
    auto found =
        context->fetchObjects(FetchRequest::all("TKFriend").where("id", Value(user["id"].intValue())));
    ASSERT_TRUE(found.ok() && found->size() == 1u) << user["id"].description();
    for (const auto& [key, value] : user.dictRef()->items()) {
      Value stored = found->front()->valueForKey(key);
      // List values are unarchived before comparing; all other values are compared as stored.
      EXPECT_EQ(value.isList() ? tk::unarchiveToArray(stored) : stored, value) << key;
    }
  }
}

// Missing seed files are not an error. The store is still created with zero places, and every
// entity can be counted and is empty.
TEST_F(PrepopulateTest, WithoutSeedFilesMakesAnEmptyStoreWithEveryTable) {
  const std::string out = dir / "shipped.sqlite";
  auto made = tk::makePrepopulatedStore(dir / "none.json", dir / "nothing.json", out);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->places, 0);
  auto context = open(out);
  for (const char* entity : {"TKLocation", "TKFriend", "TKNotification"})
    EXPECT_EQ(context->count(FetchRequest::all(entity)).valueOr(-1), 0) << entity;
}

TEST_F(PrepopulateTest, ABadSeedFileFailsAndLeavesTheEarlierStore) {
  const std::string out = dir / "shipped.sqlite";
  // An empty members path is accepted, so this builds a store from the fixture places alone.
  ASSERT_TRUE(tk::makePrepopulatedStore(kFixtures + "/places.json", "", out).ok());
  auto before = fm::files::read(out);
  // One file holds truncated JSON and the other gives "locations" as an object instead of a list;
  // both builds must fail.
  ASSERT_TRUE(fm::files::writeAtomically(dir / "bad.json", std::string_view("{\"locations\": [")).ok());
  ASSERT_TRUE(fm::files::writeAtomically(dir / "wrong.json", std::string_view("{\"locations\": {}}")).ok());
  EXPECT_FALSE(tk::makePrepopulatedStore(dir / "bad.json", "", out).ok());
  EXPECT_FALSE(tk::makePrepopulatedStore(dir / "wrong.json", "", out).ok());
  // The earlier store's bytes are unchanged. Three entries (the store and the two bad files) mean
  // the failed builds left no extra files.
  EXPECT_EQ(fm::files::read(out).value(), before.value());
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      3);
}

}  // namespace
