// Imports on two serial queues while the main thread reads stored values and walks the lists, as
// the map and the lists do during an update. Run it under ThreadSanitizer (FISHMAP_TSAN) too.

#include <atomic>
#include <thread>

#include "core/store/location_record.h"
#include "core/store/tk_core_data.h"
#include "platform/dispatch/dispatch.h"
#include "platform/store/context.h"
#include "store_test_support.h"

namespace {

using fm::Value;
using tk::TKCoreData;
using tk::TKLocationsMutableArray;

Value placeItem(int id, const std::string& name) {
  return Value::dict(
      {{"id", Value(id)},
       {"name", Value(name)},
       {"gps_lat", Value("44.1")},
       {"zoom", Value(7)},
       {"informatii_specifice", Value::dict({{"Judet", Value("Ilfov")}, {"Taxa", Value(name)}})},
       {"images", Value::list({Value(name + ".png")})}});
}

class ConcurrencyTest : public storetest::StoreTest {};

TEST_F(ConcurrencyTest, ImportsOnTwoQueuesWhileMainReads) {
  constexpr int kStored = 100, kTotal = 300;
  for (int id = 1; id <= kStored; ++id)
    TKCoreData::updateLocation(tk::locationRecordFromReplyItem(placeItem(id, "Loc " + std::to_string(id))));
  TKLocationsMutableArray::locationsArray().removeAll();
  TKCoreData::bringLocations();

  std::atomic<int> finished{0};
  auto places = fm::dispatch::serial("com.trelvik.friendsFetcher");
  auto members = fm::dispatch::serial("com.trelvik.notificationsFetcher");
  places->async([&] {
    for (int id = 1; id <= kTotal; ++id)
      TKCoreData::updateLocation(tk::locationRecordFromReplyItem(placeItem(id, "Nou " + std::to_string(id))));
    finished++;
  });
  members->async([&] {
    for (int id = 1; id <= kTotal; ++id) {
      TKCoreData::updateFriends(Value::dict({{"id", Value(id)}, {"nume", Value("M" + std::to_string(id))}}));
      TKCoreData::updateNotifications(
          Value::dict({{"id", Value(id)}, {"date", Value("201406" + std::to_string(10 + id % 20))}}));
      // The same places from a second queue, as another screen's reply would bring them.
      if (id > kTotal - 50)
        TKCoreData::updateLocation(
            tk::locationRecordFromReplyItem(placeItem(id, "Nou " + std::to_string(id))));
    }
    finished++;
  });

  std::size_t reads = 0;
  while (finished.load() < 2) {
    for (const Value& p : TKLocationsMutableArray::locationsArray().snapshot()) {
      EXPECT_TRUE(p["name"].isString());
      EXPECT_EQ(p["judet"].isAbsent(), p.isDict());  // a dictionary keeps its fields nested
      ++reads;
    }
    for (const Value& m : TKLocationsMutableArray::friendsArray().snapshot())
      EXPECT_TRUE(m["nume"].isString());
    Value notes = TKCoreData::bringNotifications();
    EXPECT_TRUE(notes.isList());
    // The finders' search by id runs on the list's lock.
    TKLocationsMutableArray::locationsArray().firstWhere(
        [](const Value& p) { return p["id"].intValue() == 50; });
    std::this_thread::yield();
  }
  fm::dispatch::runloop::drain();

  auto context = stack->managedObjectContext();
  EXPECT_EQ(context->count(fm::store::FetchRequest::all("TKLocation")).valueOr(-1), kTotal);
  EXPECT_EQ(context->count(fm::store::FetchRequest::all("TKFriend")).valueOr(-1), kTotal);
  EXPECT_EQ(context->count(fm::store::FetchRequest::all("TKNotification")).valueOr(-1), kTotal);
  // The loaded places changed in place; each new place was appended once, as its dictionary.
  auto list = TKLocationsMutableArray::locationsArray().snapshot();
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kTotal));
  for (const Value& p : list) EXPECT_EQ(p["name"].text().substr(0, 4), "Nou ");
  EXPECT_EQ(TKLocationsMutableArray::friendsArray().count(), static_cast<std::size_t>(kTotal));
  EXPECT_GT(reads, 0u);
}

}  // namespace
