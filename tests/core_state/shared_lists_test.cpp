#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <thread>

#include "core/state/locations_mutable_array.h"
#include "platform/dispatch/dispatch.h"

namespace {

using fm::Value;
using tk::SharedList;
using tk::TKLocationsMutableArray;

std::vector<SharedList*> allLists() {
  return {&TKLocationsMutableArray::locationsArray(),         &TKLocationsMutableArray::friendsArray(),
          &TKLocationsMutableArray::searchedLocationsArray(), &TKLocationsMutableArray::locationsType(),
          &TKLocationsMutableArray::searchString(),           &TKLocationsMutableArray::coordinateToZoomTo(),
          &TKLocationsMutableArray::dummyForCrapWork()};
}

class SharedLists : public ::testing::Test {
 protected:
  void SetUp() override {
    for (SharedList* list : allLists()) list->removeAll();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(SharedLists, SevenDistinctListsEachAlwaysTheSame) {
  std::vector<SharedList*> first = allLists();
  EXPECT_EQ(allLists(), first);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(std::unique(first.begin(), first.end()), first.end());
  TKLocationsMutableArray::locationsType().append(Value("Lac"));
  EXPECT_EQ(TKLocationsMutableArray::locationsType().count(), 1u);
  for (SharedList* other : allLists()) {
    if (other != &TKLocationsMutableArray::locationsType()) {
      EXPECT_TRUE(other->isEmpty());
    }
  }
}

TEST_F(SharedLists, TheSearchTextHoldsOnlyTheLastSearch) {
  SharedList& search = TKLocationsMutableArray::searchString();
  EXPECT_TRUE(search.isEmpty());
  EXPECT_TRUE(search.last().isAbsent());
  search.replaceLast(Value("snagov"));
  search.replaceLast(Value("știucă"));
  ASSERT_EQ(search.count(), 1u);
  EXPECT_EQ(search.last().text(), "știucă");
}

TEST_F(SharedLists, TheCameraTargetIsUsedOnce) {
  SharedList& target = TKLocationsMutableArray::coordinateToZoomTo();
  target.replaceLast(Value::dict({{"latitude", 44.7}, {"longitude", 26.1}, {"zoom", 12.0}}));
  target.replaceLast(Value::dict({{"latitude", 45.1}, {"longitude", 28.9}, {"zoom", 14.0}}));
  std::optional<Value> taken = target.takeLast();
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ((*taken)["latitude"].doubleValue(), 45.1);
  EXPECT_TRUE(target.isEmpty());
  EXPECT_FALSE(target.takeLast().has_value());
}

TEST_F(SharedLists, ChangesInPlace) {
  SharedList& types = TKLocationsMutableArray::locationsType();
  types.append({Value("Lac"), Value("Baltă"), Value("Lac"), Value("Râu")});
  EXPECT_EQ(types.remove(Value("Lac")), 2u);  // deselecting removes every copy
  EXPECT_EQ(types.remove(Value("Mare")), 0u);
  EXPECT_TRUE(types.contains(Value("Baltă")));
  EXPECT_EQ(types.removeIf([](const Value& v) { return v.text().starts_with("B"); }), 1u);
  EXPECT_EQ(types.at(0).text(), "Râu");
  EXPECT_TRUE(types.at(1).isAbsent());
  types.removeLast();
  types.removeLast();  // nothing left: nothing happens
  EXPECT_TRUE(types.isEmpty());
}

TEST_F(SharedLists, ASnapshotIsACopyThatLaterChangesDoNotReach) {
  SharedList& places = TKLocationsMutableArray::locationsArray();
  places.append(Value::dict({{"id", Value("1")}}));
  std::vector<Value> snapshot = places.snapshot();
  places.append(Value::dict({{"id", Value("2")}}));
  places.removeAll();
  ASSERT_EQ(snapshot.size(), 1u);
  EXPECT_EQ(snapshot[0]["id"].text(), "1");
}

// Two import queues append while the main queue keeps reading, as during a first synchronisation
// with a places update on the way. Every snapshot must be a state the list really had: each
// queue's elements a gap-free prefix in order, and never fewer elements than before.
TEST_F(SharedLists, AppendsFromTwoQueuesWhileTheMainQueueIterates) {
  fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
  SharedList& places = TKLocationsMutableArray::locationsArray();
  constexpr int kEach = 3000;
  std::atomic<int> finished{0};
  std::vector<fm::dispatch::QueueRef> queues;
  for (const char* label : {"com.trelvik.locationFetcher", "com.trelvik.friendsFetcher"}) {
    queues.push_back(fm::dispatch::serial(label));
    queues.back()->async([&places, &finished, label] {
      for (int i = 0; i < kEach; ++i) places.append(Value::dict({{"queue", Value(label)}, {"n", Value(i)}}));
      finished++;
    });
  }
  std::atomic<int> foundByGlobalQueue{-1};
  fm::dispatch::global()->async([&] {
    Value found;
    auto middle = [](const Value& v) { return v["n"].intValue() == kEach / 2; };
    while (found.isAbsent() && finished < 2) found = places.firstWhere(middle);
    if (found.isAbsent()) found = places.firstWhere(middle);
    foundByGlobalQueue = found.isAbsent() ? 0 : 1;
  });

  std::size_t before = 0;
  int snapshots = 0;
  while (finished < 2 || snapshots == 0) {
    std::vector<Value> snapshot = places.snapshot();
    ++snapshots;
    ASSERT_GE(snapshot.size(), before);
    before = snapshot.size();
    std::map<std::string, long long> nextExpected;
    for (const Value& v : snapshot) {
      long long& next = nextExpected[std::string(v["queue"].text())];
      ASSERT_EQ(v["n"].intValue(), next);
      ++next;
    }
  }
  fm::dispatch::runloop::drain();
  EXPECT_EQ(places.count(), 2u * kEach);
  while (foundByGlobalQueue < 0) std::this_thread::yield();
  EXPECT_EQ(foundByGlobalQueue, 1);
}

// Import and search work runs on worker threads that are never joined, so the lists must still be
// usable while the process exits. A handler registered before the lists were made runs after
// everything they registered for their own end.
void useTheListsAtExit() {
  for (SharedList* list : allLists()) {
    list->append(Value("late"));
    if (list->count() != 2 || list->last().text() != "late" || list->at(0).at(0).text() != "x") std::_Exit(1);
  }
  std::_Exit(0);
}

TEST(SharedListsLifetime, TheListsOutliveTheEndOfTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose lists are not made yet
  EXPECT_EXIT(
      {
        std::atexit(useTheListsAtExit);
        for (SharedList* list : allLists()) list->append(Value::list({Value("x")}));
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

TEST(SharedListVersion, MovesWithEveryChangeAndOnlyThen) {
  tk::SharedList list;
  auto v0 = list.version();
  list.append(fm::Value(1));
  auto v1 = list.version();
  EXPECT_NE(v1, v0);
  (void)list.snapshot();
  (void)list.count();
  EXPECT_EQ(list.version(), v1);
  list.replaceLast(fm::Value(2));
  EXPECT_NE(list.version(), v1);
  auto v2 = list.version();
  list.removeIf([](const fm::Value&) { return false; });
  EXPECT_NE(list.version(), v2);
}
