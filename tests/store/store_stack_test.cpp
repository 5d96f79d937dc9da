// Opening the store: installing the shipped files, keeping the member's own store, and carrying on
// without a usable file.

#include <sqlite3.h>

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

TEST_F(StoreStackTest, AStoreFileThatIsNotADatabaseLeavesAnEmptyStoreForTheRun) {
  const std::string garbage = "this is not a database, and it is the member's file";
  ASSERT_TRUE(fm::files::writeAtomically(docs / kStore, std::string_view(garbage)).ok());
  start();
  auto lines = storetest::consoleLinesWith("Unresolved error ");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(stack->isWorkingInMemory());
  EXPECT_TRUE(placeNames().empty());
  TKCoreData::updateLocation(Value::dict({{"id", Value(1)}, {"name", Value("Temporar")}}));
  EXPECT_EQ(placeNames(), std::vector<std::string>{"Temporar"});
  EXPECT_EQ(fm::files::readText(docs / kStore).valueOr(""), garbage);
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
