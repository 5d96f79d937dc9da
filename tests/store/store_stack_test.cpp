// Opening the store: installing the shipped files, keeping the member's own store, and carrying on
// without a usable file.

#include <sqlite3.h>

#include <filesystem>
#include <functional>

#include "core/store/location_import.h"
#include "core/store/tk_core_data.h"
#include "platform/foundation/files.h"
#include "store_test_support.h"
#include "tools/make_prepopulated/prepopulate.h"

namespace {

using fm::Value;
using tk::TKCoreData;
using tk::TKLocationsMutableArray;

const std::string kStore = "TKCoreDataPrepopulatedData.sqlite";

class StoreStackTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    auto made = tk::makePrepopulatedStore(std::string(STORE_FIXTURES) + "/places.json",
                                          std::string(STORE_FIXTURES) + "/members.json", bundle / kStore);
    ASSERT_TRUE(made.ok()) << made.error().description();
    ASSERT_EQ(made->places, 3);
    ASSERT_EQ(made->members, 2);
  }
  // Opens the store as the application does at a start.
  void start() {
    useStack(docs.path(), bundle.path());
    stack->managedObjectContext();
  }
  void stop() {
    tk::StoreStack::setShared(nullptr);
    stack.reset();
    TKLocationsMutableArray::locationsArray().removeAll();
    TKLocationsMutableArray::friendsArray().removeAll();
  }
  std::vector<std::string> placeNames() {
    TKLocationsMutableArray::locationsArray().removeAll();
    TKCoreData::bringLocations();
    std::vector<std::string> names;
    for (const auto& p : TKLocationsMutableArray::locationsArray().snapshot())
      names.push_back(std::string(p["name"].text()));
    return names;
  }
  // A write-ahead log that belongs to a copy of the shipped store in which every place was renamed.
  void shipForeignLog() {
    storetest::ScratchDir other;
    ASSERT_TRUE(fm::files::copy(bundle / kStore, other / "x.sqlite").ok());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((other / "x.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                           "UPDATE TKLocation SET name = 'Din jurnal';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(fm::files::copy(other / "x.sqlite-wal", bundle / (kStore + "-wal")).ok());
    ASSERT_TRUE(fm::files::copy(other / "x.sqlite-shm", bundle / (kStore + "-shm")).ok());
    sqlite3_close(db);
  }

  storetest::ScratchDir bundle;
};

TEST_F(StoreStackTest, FirstStartInstallsTheShippedStoreAndASecondKeepsEveryChange) {
  ASSERT_TRUE(fm::files::writeAtomically(bundle / (kStore + "-wal"), std::string_view()).ok());
  ASSERT_TRUE(fm::files::writeAtomically(bundle / (kStore + "-shm"), std::string_view()).ok());
  start();
  for (const char* suffix : {"", "-wal", "-shm"})
    EXPECT_TRUE(fm::files::exists(docs / (kStore + suffix))) << suffix;
  EXPECT_EQ(placeNames(), (std::vector<std::string>{"Balta Greaca", "Delta Dunarii", "Lacul Snagov"}));
  TKCoreData::bringFriends();
  EXPECT_EQ(TKLocationsMutableArray::friendsArray().count(), 2u);

  TKCoreData::updateLocation(Value::dict({{"id", Value(13)}, {"name", Value("Delta (schimbat)")}}));
  TKCoreData::updateLocation(Value::dict({{"id", Value(99)}, {"name", Value("Loc nou")}}));
  TKCoreData::emptyCoreDataFromFriends();
  stop();

  // A newer shipped store must not replace the member's own.
  ASSERT_TRUE(fm::files::writeAtomically(bundle / kStore, std::string_view("a newer shipped store")).ok());
  start();
  EXPECT_EQ(placeNames(),
            (std::vector<std::string>{"Balta Greaca", "Delta (schimbat)", "Lacul Snagov", "Loc nou"}));
  TKCoreData::bringFriends();
  EXPECT_EQ(TKLocationsMutableArray::friendsArray().count(), 0u);
  EXPECT_FALSE(stack->isWorkingInMemory());
}

TEST_F(StoreStackTest, AShippedLogIsNeverJoinedToAStoreInUse) {
  start();
  TKCoreData::updateLocation(Value::dict({{"id", Value(11)}, {"name", Value("Snagov (al meu)")}}));
  stop();
  ASSERT_FALSE(fm::files::exists(docs / (kStore + "-wal")));  // folded in when the store closed
  shipForeignLog();
  start();
  EXPECT_EQ(placeNames(), (std::vector<std::string>{"Balta Greaca", "Delta Dunarii", "Snagov (al meu)"}));
}

TEST_F(StoreStackTest, ALogLeftWithoutItsStoreIsNotJoinedToTheNewCopy) {
  shipForeignLog();
  // Left behind in the documents folder by a store that is gone.
  std::filesystem::rename(bundle / (kStore + "-wal"), docs / (kStore + "-wal"));
  std::filesystem::remove(bundle / (kStore + "-shm"));
  start();
  EXPECT_EQ(placeNames(), (std::vector<std::string>{"Balta Greaca", "Delta Dunarii", "Lacul Snagov"}));
}

// A store file that is damaged would fail at every start and leave the member with an empty map
// for good: it is kept aside, under a name that says so, and the shipped store takes its place.
TEST_F(StoreStackTest, ADamagedStoreIsKeptAsideAndTheShippedStoreTakesItsPlace) {
  std::string noise(5000, '\0');
  unsigned state = 12345;
  for (char& c : noise) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  struct Case {
    const char* what;
    std::function<void(const std::string& store)> damage;
  };
  const Case cases[] = {
      {"random bytes", [&](const std::string& store) {
         ASSERT_TRUE(fm::files::writeAtomically(store, std::string_view(noise)).ok());
       }},
      {"a database whose tables are not a store's", [](const std::string& store) {
         std::filesystem::remove(store);
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE TKLocation (x TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(db);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start();
    TKCoreData::updateLocation(Value::dict({{"id", Value(99)}, {"name", Value("Loc nou")}}));
    stop();
    fm::log::clearCaptured();
    c.damage(docs / kStore);
    ASSERT_TRUE(fm::files::writeAtomically(docs / (kStore + "-wal"), std::string_view("its log")).ok());
    const std::string damaged = fm::files::readText(docs / kStore).valueOr("");

    start();
    EXPECT_TRUE(stack->replacedDamagedStore());
    EXPECT_FALSE(stack->isWorkingInMemory());
    EXPECT_EQ(storetest::consoleLinesWith("Unresolved error ").size(), 1u);
    EXPECT_EQ(storetest::consoleLinesWith(kStore + ".damaged").size(), 1u);
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"Balta Greaca", "Delta Dunarii", "Lacul Snagov"}));
    const std::string aside = c.what == cases[0].what ? ".damaged" : ".damaged-2";
    EXPECT_TRUE(fm::files::readText(docs / (kStore + aside)).valueOr("") == damaged) << "kept as it was";
    EXPECT_NE(fm::files::readText(docs / (kStore + "-wal")).valueOr(""), "its log") << "its log went with it";
    TKCoreData::updateLocation(Value::dict({{"id", Value(100)}, {"name", Value("Dupa")}}));
    stop();

    // The next start finds the new store whole, and keeps what it got since.
    start();
    EXPECT_FALSE(stack->replacedDamagedStore());
    EXPECT_EQ(placeNames(), (std::vector<std::string>{"Balta Greaca", "Delta Dunarii", "Dupa", "Lacul Snagov"}));
    stop();
    std::filesystem::remove(docs / kStore);
  }
  // Each damaged store is kept: the second did not replace the first.
  EXPECT_TRUE(fm::files::exists(docs / (kStore + ".damaged")));
  EXPECT_TRUE(fm::files::exists(docs / (kStore + ".damaged-2")));
}

// A store that cannot be reached (here a folder where the file belongs) is not damaged: it is
// left as it is for a later start, and this run works on an empty store in memory.
TEST_F(StoreStackTest, AStoreThatCannotBeReachedIsLeftAsItIs) {
  std::filesystem::create_directories(docs / kStore);
  ASSERT_TRUE(fm::files::writeAtomically(docs / kStore + "/inside", std::string_view("kept")).ok());
  start();
  EXPECT_EQ(storetest::consoleLinesWith("Unresolved error ").size(), 1u);
  EXPECT_TRUE(stack->isWorkingInMemory());
  EXPECT_FALSE(stack->replacedDamagedStore());
  EXPECT_TRUE(placeNames().empty());
  TKCoreData::updateLocation(Value::dict({{"id", Value(1)}, {"name", Value("Temporar")}}));
  EXPECT_EQ(placeNames(), std::vector<std::string>{"Temporar"});
  EXPECT_EQ(fm::files::readText(docs / kStore + "/inside").valueOr(""), "kept");
  EXPECT_FALSE(fm::files::exists(docs / (kStore + ".damaged")));

  // An update stored only in memory is shown for the run but is not an update: its date must
  // not move, or the next start would never ask for those places again.
  fm::Status update = tk::importPlacesUpdate(
      Value::dict({{"locations", Value::list({Value::dict({{"id", Value(2)}, {"name", Value("Doar aici")}})})}}));
  ASSERT_FALSE(update.ok());
  EXPECT_TRUE(tk::isStoreFailure(update.error()));
  EXPECT_FALSE(tk::isStorageFull(update.error()));
  EXPECT_EQ(placeNames(), (std::vector<std::string>{"Doar aici", "Temporar"}));
}

TEST_F(StoreStackTest, TheStackIsBuiltOnceAndShared) {
  start();
  auto context = stack->managedObjectContext();
  EXPECT_EQ(context, stack->managedObjectContext());
  EXPECT_EQ(stack->persistentStoreCoordinator(), context->coordinator());
  EXPECT_EQ(stack->managedObjectModel()->name(), "TKModel");
  EXPECT_EQ(tk::StoreStack::shared(), stack);
  EXPECT_EQ(stack->applicationDocumentsDirectory(), docs.path());
}

}  // namespace
