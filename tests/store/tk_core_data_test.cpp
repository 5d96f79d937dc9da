// TKCoreData: the import rules, insert-or-update by id, loading into the lists, emptying, and
// what happens to elements the rules do not cover.

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>

#include "core/store/location_import.h"
#include "core/store/location_record.h"
#include "core/store/tk_core_data.h"
#include "core/store/tk_friend.h"
#include "core/unarchive/unarchiver.h"
#include "platform/foundation/archive.h"
#include "platform/foundation/key_reader.h"
#include "platform/store/context.h"
#include "store_test_support.h"

namespace {

using fm::Value;
using fm::store::FetchRequest;
using tk::TKCoreData;
using tk::TKLocationsMutableArray;

class TKCoreDataTest : public storetest::StoreTest {
 public:
  // The stored record of the entity with that id, read fresh from the store's context.
  Value stored(const char* entity, long long id) {
    auto found =
        stack->managedObjectContext()->fetchObjects(FetchRequest::all(entity).where("id", Value(id)));
    if (!found.ok() || found->empty()) return Value();
    return Value(found->front());
  }
  long long count(const char* entity) {
    return stack->managedObjectContext()->count(FetchRequest::all(entity)).valueOr(-1);
  }
  void sql(const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(stack->storePath().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  static Value place(long long id, const std::string& name) {
    return tk::locationRecordFromReplyItem(Value::dict({{"id", Value(id)}, {"name", Value(name)}}));
  }
};

TEST_F(TKCoreDataTest, UpdatingAStoredPlaceKeepsAbsentKeysClearsNullsAndAppendsNothing) {
  TKCoreData::updateLocation(tk::locationRecordFromReplyItem(Value::dict({
      {"id", Value(5)},
      {"name", Value("Lacul Morii")},
      {"pin", Value("pin_1")},
      {"gps_lat", Value("44.45")},
      {"informatii_specifice", Value::dict({{"Judet", Value("Ilfov")}, {"Taxa", Value("10 lei")}})},
      {"images", Value::list({Value("a.png")})},
  })));
  TKCoreData::bringLocations();
  Value held = TKLocationsMutableArray::locationsArray().last();
  ASSERT_TRUE(held.isObject());
  TKLocationsMutableArray::locationsArray().removeAll();

  TKCoreData::updateLocation(Value::dict({
      {"id", Value(5)},
      {"name", Value("Lacul Morii Nou")},
      {"pin", Value::null()},
      {"informatii_specifice", Value::dict({{"Greutate (kg)", Value("9")}, {"Taxa", Value::null()}})},
  }));

  EXPECT_EQ(TKLocationsMutableArray::locationsArray().count(), 0u);
  EXPECT_EQ(count("TKLocation"), 1);
  Value p = stored("TKLocation", 5);
  EXPECT_EQ(p["name"], Value("Lacul Morii Nou"));
  EXPECT_TRUE(p["pin"].isAbsent());
  EXPECT_EQ(p["gps_lat"], Value("44.45"));
  EXPECT_EQ(p["judet"], Value("Ilfov"));
  EXPECT_TRUE(p["taxa"].isAbsent());
  EXPECT_EQ(p["greutateKg"], Value("9"));
  EXPECT_EQ(tk::unarchiveToArray(p["images"]), Value::list({Value("a.png")}));
  // The record a list already held is the one that changed.
  EXPECT_EQ(held.objectRef(), p.objectRef());
  EXPECT_EQ(held["name"], Value("Lacul Morii Nou"));
}

TEST_F(TKCoreDataTest, ANewPlaceIsListedAsItsStoredRecordWithItsOwnFields) {
  TKCoreData::updateLocation(tk::locationRecordFromReplyItem(Value::dict({
      {"id", Value(40)},
      {"name", Value("Iazul Mare")},
      {"informatii_specifice", Value::dict({{"Localitate", Value("Crișan")}, {"Telefon", Value("0755000000")}})},
  })));
  EXPECT_EQ(count("TKLocation"), 1);
  ASSERT_EQ(TKLocationsMutableArray::locationsArray().count(), 1u);
  Value listed = TKLocationsMutableArray::locationsArray().at(0);
  // Read as a place loaded from the store is: its own fields under their attribute names.
  ASSERT_TRUE(listed.isObject());
  EXPECT_EQ(listed.objectRef(), stored("TKLocation", 40).objectRef());
  EXPECT_EQ(listed["localitate"], Value("Crișan"));
  EXPECT_EQ(listed["telefon"], Value("0755000000"));

  // A later update in the same run reaches the listed place, and lists it no second time.
  TKCoreData::updateLocation(place(40, "Iazul Mic"));
  EXPECT_EQ(count("TKLocation"), 1);
  EXPECT_EQ(stored("TKLocation", 40)["name"], Value("Iazul Mic"));
  ASSERT_EQ(TKLocationsMutableArray::locationsArray().count(), 1u);
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().at(0)["name"], Value("Iazul Mic"));
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().at(0)["localitate"], Value("Crișan"));
}

// A load of the store into the lists empties them and refills them; a places import stores a
// place and appends it. Interleaved, a place would be held twice, so an import waits while a
// load holds the lists (the map's load holds placesRefillLock for its whole length).
TEST_F(TKCoreDataTest, APlacesImportWaitsWhileTheListsAreRefilled) {
  std::unique_lock refill(tk::placesRefillLock());
  auto import = std::async(std::launch::async, [] {
    return tk::updateLocationsFromReply(
        Value::dict({{"locations", Value::list({Value::dict({{"id", Value(41)}, {"name", Value("Iazul Nou")}})})}}));
  });
  // However long it is given, the import stores nothing while the refill goes on.
  EXPECT_EQ(import.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().count(), 0u);
  refill.unlock();
  EXPECT_EQ(import.get(), 1);
  EXPECT_EQ(count("TKLocation"), 1);
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().count(), 1u);
}

TEST_F(TKCoreDataTest, AMembersImportWaitsWhileTheListsAreRefilled) {
  std::unique_lock refill(tk::placesRefillLock());
  auto import = std::async(std::launch::async, [] {
    return tk::updateFriendsFromReply(
        Value::dict({{"users", Value::list({Value::dict({{"id", Value(8)}, {"nume", Value("Maria")}})})}}));
  });
  EXPECT_EQ(import.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  EXPECT_EQ(TKLocationsMutableArray::friendsArray().count(), 0u);
  refill.unlock();
  EXPECT_EQ(import.get(), 1);
  EXPECT_EQ(TKLocationsMutableArray::friendsArray().count(), 1u);
  EXPECT_EQ(tk::updateFriendsFromReply(Value::dict({{"users", Value("nu e o listă")}})), 0);
}

// Only a reply that carries the list is an update; anything else stores nothing and is refused,
// with the server's own reason when it gave one.
TEST_F(TKCoreDataTest, OnlyARepliedListIsAnUpdate) {
  const Value place = Value::dict({{"id", Value(42)}, {"name", Value("Iazul Mare")}});
  const Value member = Value::dict({{"id", Value(9)}, {"nume", Value("Ana")}});
  struct Case {
    const char* what;
    Value places, members;
  } refused[] = {
      {"a refusal", Value::dict({{"valid", Value(false)}, {"errormessage", Value("Cheie greșită")}}),
       Value::dict({{"valid", Value(false)}, {"errormessage", Value("Cheie greșită")}})},
      {"a null list", Value::dict({{"locations", Value::null()}}), Value::dict({{"users", Value::null()}})},
      {"a list of the wrong type", Value::dict({{"locations", Value::dict({{"42", place}})}}),
       Value::dict({{"users", Value("nu e o listă")}})},
      {"a list at the root", Value::list({place}), Value::list({member})},
  };
  for (const Case& c : refused) {
    fm::Status places = tk::importPlacesUpdate(c.places);
    fm::Status members = tk::importMembersUpdate(c.members);
    EXPECT_FALSE(places.ok()) << c.what;
    EXPECT_FALSE(members.ok()) << c.what;
  }
  EXPECT_NE(tk::importPlacesUpdate(refused[0].places).error().message.find("Cheie greșită"), std::string::npos);
  EXPECT_EQ(count("TKLocation"), 0);
  EXPECT_EQ(count("TKFriend"), 0);

  EXPECT_TRUE(tk::importPlacesUpdate(Value::dict({{"locations", Value::newList()}})).ok()) << "nothing changed";
  EXPECT_TRUE(tk::importPlacesUpdate(Value::dict({{"valid", Value(true)}, {"locations", Value::list({place})}})).ok());
  EXPECT_TRUE(tk::importMembersUpdate(Value::dict({{"users", Value::list({member})}})).ok());
  EXPECT_EQ(count("TKLocation"), 1);
  EXPECT_EQ(count("TKFriend"), 1);
}

// A places update read from its text place by place stores what the reply parsed whole stores,
// refuses what it refuses, and stores nothing from a text that proves malformed after its first
// places.
TEST_F(TKCoreDataTest, APlacesUpdateReadFromItsTextStoresWhatTheWholeReplyStores) {
  struct Case {
    const char* what;
    std::string text;
    bool accepted;
    long long stored;  // places in the store afterwards
  } cases[] = {
      {"a refusal", R"({"valid":false,"errormessage":"Cheie greșită"})", false, 0},
      {"a null list", R"({"valid":true,"locations":null})", false, 0},
      {"a list of the wrong type", R"({"locations":{"42":{"id":42}}})", false, 0},
      {"a list at the root", R"([{"id":42,"name":"Iazul Mare"}])", false, 0},
      {"malformed after two places", R"({"locations":[{"id":1,"name":"A"},{"id":2,"name":"B"},{"id":3,]})", false, 0},
      {"cut off", R"({"locations":[{"id":1,"name":"A"},{"id":2,"name":"B"})", false, 0},
      {"an empty list", R"({"valid":true,"locations":[]})", true, 0},
      {"places, one of them no place at all",
       R"({"valid":true,"locations":[{"id":1,"name":"Balta \"Mică\""},"nu e un loc",{"id":2,"name":"Râul Argeș"}]})",
       true, 2},
      {"the same places again, one changed", R"({"locations":[{"id":2,"name":"Râul Mare"}],"valid":true})", true, 2},
  };
  for (const Case& c : cases) {
    fm::Status status = tk::importPlacesUpdateText(c.text);
    EXPECT_EQ(status.ok(), c.accepted) << c.what << ": " << (status.ok() ? "" : status.error().description());
    EXPECT_EQ(count("TKLocation"), c.stored) << c.what;
  }
  EXPECT_EQ(tk::refusalOf(tk::importPlacesUpdateText(cases[0].text).error()), "Cheie greșită");
  EXPECT_EQ(tk::refusalOf(tk::importPlacesUpdateText(cases[4].text).error()), std::nullopt)
      << "a malformed reply is no refusal";
  EXPECT_EQ(stored("TKLocation", 1)["name"].text(), "Balta \"Mică\"");
  EXPECT_EQ(stored("TKLocation", 2)["name"].text(), "Râul Mare");
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().count(), 2u) << "each new place appended once";
}

TEST_F(TKCoreDataTest, MemberBooleansBecomeTextsWhileNumbersStayNumbers) {
  TKCoreData::updateFriends(Value::dict({
      {"id", Value(7)},
      {"nume", Value("Ion")},
      {"email", Value(true)},
      {"username", Value(false)},
      {"numberofcomments", Value(1)},
      {"data_inregistrare", Value("1396569600")},
      {"locatii", Value::list({Value(11), Value(12)})},
  }));
  ASSERT_EQ(TKLocationsMutableArray::friendsArray().count(), 1u);
  Value m = TKLocationsMutableArray::friendsArray().at(0);
  ASSERT_TRUE(m.isObject());
  EXPECT_NE(std::dynamic_pointer_cast<tk::TKFriend>(m.objectRef()), nullptr);
  EXPECT_EQ(m["email"].kind(), Value::Kind::String);
  EXPECT_EQ(m["email"], Value("1"));
  EXPECT_EQ(m["username"], Value("0"));
  EXPECT_EQ(m["numberofcomments"].kind(), Value::Kind::Int);
  EXPECT_EQ(m["numberofcomments"], Value(1));
  EXPECT_EQ(m["data_inregistrare"].kind(), Value::Kind::String);
  EXPECT_TRUE(m["locatii"].isData());
  EXPECT_EQ(tk::unarchiveToArray(m["locatii"]), Value::list({Value(11), Value(12)}));

  // The server may send the id as a text: it is the same member.
  TKCoreData::updateFriends(Value::dict({{"id", Value("7")}, {"nume", Value("Ion Pop")}}));
  EXPECT_EQ(TKLocationsMutableArray::friendsArray().count(), 1u);
  EXPECT_EQ(count("TKFriend"), 1);
  EXPECT_EQ(m["nume"], Value("Ion Pop"));
  EXPECT_EQ(m["email"], Value("1"));
}

TEST_F(TKCoreDataTest, AStoredNotificationNeverChanges) {
  TKCoreData::updateNotifications(Value::dict(
      {{"id", Value(3)}, {"type", Value("like")}, {"date", Value("20140501")}, {"value", Value("{}")}}));
  TKCoreData::updateNotifications(Value::dict({{"id", Value("3")},
                                               {"type", Value("comment")},
                                               {"date", Value("20140601")},
                                               {"value", Value("{\"a\":1}")}}));
  Value all = TKCoreData::bringNotifications();
  ASSERT_EQ(all.count(), 1u);
  EXPECT_EQ(all.at(0)["type"], Value("like"));
  EXPECT_EQ(all.at(0)["date"], Value("20140501"));
  EXPECT_EQ(all.at(0)["value"], Value("{}"));
}

TEST_F(TKCoreDataTest, NotificationsComeNewestFirstAsDictionaries) {
  for (auto [id, date] : {std::pair{1, "20140531"}, {2, "20140601"}, {3, "20131231"}})
    TKCoreData::updateNotifications(Value::dict(
        {{"id", Value(id)}, {"member_id", Value(1)}, {"type", Value("like")}, {"date", Value(date)}}));
  Value all = TKCoreData::bringNotifications();
  ASSERT_TRUE(all.isList());
  ASSERT_EQ(all.count(), 3u);
  EXPECT_EQ(all.at(0)["date"], Value("20140601"));
  EXPECT_EQ(all.at(1)["date"], Value("20140531"));
  EXPECT_EQ(all.at(2)["date"], Value("20131231"));
  EXPECT_TRUE(all.at(0).isDict());
  EXPECT_EQ(all.at(0).count(), 4u);
}

TEST_F(TKCoreDataTest, LoadingAppendsByNameAndTwiceGivesEveryPlaceTwice) {
  for (auto [id, name] : {std::pair{1, "Crap"}, {2, "Avat"}, {3, "Biban"}})
    TKCoreData::updateLocation(place(id, name));
  TKLocationsMutableArray::locationsArray().removeAll();
  TKCoreData::bringLocations();
  TKCoreData::bringLocations();
  std::string names;
  for (const auto& p : TKLocationsMutableArray::locationsArray().snapshot()) names += std::string(p["name"].text()) + ",";
  EXPECT_EQ(names, "Avat,Biban,Crap,Avat,Biban,Crap,");
  auto list = TKLocationsMutableArray::locationsArray().snapshot();
  EXPECT_EQ(list[0].objectRef(), list[3].objectRef());

  TKCoreData::updateFriends(Value::dict({{"id", Value(2)}, {"nume", Value("Zoe")}}));
  TKCoreData::updateFriends(Value::dict({{"id", Value(1)}, {"nume", Value("Ana")}}));
  TKLocationsMutableArray::friendsArray().removeAll();
  TKCoreData::bringFriends();
  ASSERT_EQ(TKLocationsMutableArray::friendsArray().count(), 2u);
  EXPECT_EQ(TKLocationsMutableArray::friendsArray().at(0)["nume"], Value("Ana"));
}

// The load keeps a copy of the keys the map reads beside the places list; an import or an edit
// after the load shows in the next read through it, and a place imported later is read from its
// own record.
TEST_F(TKCoreDataTest, TheLoadsCopyOfTheMapKeysFollowsImportsAndEdits) {
  auto placeAt = [](long long id, const char* lat, const char* type) {
    Value p = place(id, "Loc " + std::to_string(id));
    p.set("gps_lat", Value(lat));
    p.set("gps_long", Value("25.5"));
    p.set("zoom_level", Value(7));
    p.set("type_name", Value(type));
    p.set("pin", Value("pin_1"));
    return p;
  };
  TKCoreData::updateLocation(placeAt(1, "45.1", "Locuri de pescuit"));
  TKCoreData::updateLocation(placeAt(2, "45.2", "Locuri de pescuit"));
  auto& list = TKLocationsMutableArray::locationsArray();
  list.removeAll();
  TKCoreData::bringLocations();
  auto columns = list.keyColumns();
  ASSERT_TRUE(columns);
  const auto& keys = TKLocationsMutableArray::placeMapKeys();
  // Each place's keys as read through the copy, and how many places the copy answered for.
  auto read = [&] {
    std::vector<Value> records = list.snapshot();
    std::vector<std::vector<Value>> values(records.size(), std::vector<Value>(keys.size()));
    fm::KeyReader reader(keys);
    reader.visitEach(records, [&](std::size_t i, std::size_t k, const Value& v) { values[i][k] = v; }, columns.get());
    for (std::size_t i = 0; i < records.size(); ++i)
      for (std::size_t k = 0; k < keys.size(); ++k)
        EXPECT_EQ(values[i][k], records[i][keys[k]]) << "place " << i << ", " << keys[k];
    std::vector<std::size_t> missed;
    columns->visitHeld(records, reader, fm::RowVisitor{[](void*, std::size_t, std::size_t, const Value&) {}, nullptr},
                       missed);
    return std::make_pair(values, missed);
  };
  auto [loaded, loadedMissed] = read();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_TRUE(loadedMissed.empty());

  // An import moves place 1 and changes its type; an edit changes place 2's zoom level.
  TKCoreData::updateLocation(placeAt(1, "46.5", "Restaurante"));
  ASSERT_TRUE(list.at(1).objectRef());
  auto second = std::dynamic_pointer_cast<fm::store::StoredObject>(list.at(1).objectRef());
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->setValue("zoom_level", Value(12)).ok());
  auto [changed, changedMissed] = read();
  EXPECT_EQ(changed[0][2], Value("46.5"));
  EXPECT_EQ(changed[0][0], Value("Restaurante"));
  EXPECT_EQ(changed[1][4].intValue(), 12);
  EXPECT_TRUE(changedMissed.empty()) << "the copy follows the import and the edit itself";

  // A place imported after the load is read from its record.
  TKCoreData::updateLocation(placeAt(3, "47.0", "Evenimente"));
  auto [grown, grownMissed] = read();
  ASSERT_EQ(grown.size(), 3u);
  EXPECT_EQ(grown[2][2], Value("47.0"));
  EXPECT_EQ(grownMissed, (std::vector<std::size_t>{2}));
  list.removeAll();
  EXPECT_FALSE(list.keyColumns());
}

TEST_F(TKCoreDataTest, EmptyingDeletesOnlyTheNamedEntities) {
  TKCoreData::updateLocation(place(1, "Crap"));
  TKCoreData::updateFriends(Value::dict({{"id", Value(1)}, {"nume", Value("Ana")}}));
  TKCoreData::updateNotifications(Value::dict({{"id", Value(1)}, {"date", Value("20140101")}}));
  TKCoreData::bringLocations();
  Value held = TKLocationsMutableArray::locationsArray().last();

  TKCoreData::emptyCoreData();
  EXPECT_EQ(count("TKLocation"), 0);
  EXPECT_EQ(count("TKFriend"), 0);
  EXPECT_EQ(count("TKNotification"), 1);
  EXPECT_EQ(held["name"], Value("Crap"));  // a list's record is still readable
  TKCoreData::emptyCoreDataFromNotifications();
  EXPECT_EQ(count("TKNotification"), 0);
  EXPECT_EQ(TKCoreData::bringNotifications(), Value::newList());
  TKCoreData::emptyCoreDataFor("NoSuchEntity");
}

TEST_F(TKCoreDataTest, AFailedSaveIsLoggedAndItsChangesGoWithTheNextSave) {
  TKCoreData::updateLocation(place(1, "Crap"));
  stack->managedObjectContext();
  sql("CREATE TRIGGER no_insert BEFORE INSERT ON TKLocation WHEN NEW.name = 'Refuzat' BEGIN SELECT "
      "RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER no_update BEFORE UPDATE ON TKLocation WHEN NEW.name = 'Refuzat' BEGIN SELECT "
      "RAISE(ABORT, 'refused'); END;");
  TKCoreData::updateLocation(place(2, "Refuzat"));
  EXPECT_EQ(storetest::consoleLinesWith("Whoops, couldn't save: ").size(), 1u);
  EXPECT_EQ(TKLocationsMutableArray::locationsArray().count(), 2u);
  TKCoreData::updateLocation(place(1, "Refuzat"));
  EXPECT_EQ(storetest::consoleLinesWith("Whoops, couldn't update: ").size(), 1u);

  sql("DROP TRIGGER no_insert; DROP TRIGGER no_update;");
  TKCoreData::updateLocation(place(3, "Somn"));
  useStack(docs.path(), "");  // a new start reads only what reached the file
  EXPECT_EQ(stored("TKLocation", 1)["name"], Value("Refuzat"));
  EXPECT_EQ(stored("TKLocation", 2)["name"], Value("Refuzat"));
  EXPECT_EQ(stored("TKLocation", 3)["name"], Value("Somn"));
}

// A full disk: the first save that fails stops the import, and the import fails with it, so the
// update's date stays and the next update asks for the same places again. What was saved before
// stays; once there is room, the same reply stores every place.
TEST_F(TKCoreDataTest, AnImportOnAFullDiskStopsAtTheFirstFailedSaveAndFails) {
  struct Case {
    const char* what;
    std::function<fm::Status(const Value&)> import;
    const char* list;
    const char* entity;
    const char* nameKey;
    const char* longTextKey;
  };
  const Case cases[] = {
      {"places", tk::importPlacesUpdate, "locations", "TKLocation", "name", "informatii_generale"},
      {"members", tk::importMembersUpdate, "users", "TKFriend", "nume", "username"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storetest::ScratchDir folder;
    useStack(folder.path(), "");
    fm::log::clearCaptured();
    TKLocationsMutableArray::locationsArray().removeAll();
    TKLocationsMutableArray::friendsArray().removeAll();
    // Each element needs pages of its own: the file cannot hold them in room it already has.
    Value elements = Value::newList();
    for (long long id = 1; id <= 200; ++id)
      elements.append(Value::dict({{"id", Value(id)}, {c.nameKey, Value("Loc " + std::to_string(id))},
                                   {c.longTextKey, Value(std::string(3000, 'x'))}}));
    const Value reply = Value::dict({{c.list, elements}});
    ASSERT_TRUE(stack->persistentStoreCoordinator()->limitGrowthTo(20).ok());

    fm::Status full = c.import(reply);
    ASSERT_FALSE(full.ok());
    EXPECT_TRUE(tk::isStoreFailure(full.error())) << full.error().description();
    EXPECT_TRUE(tk::isStorageFull(full.error())) << full.error().description();
    EXPECT_FALSE(tk::refusalOf(full.error())) << "not the server's refusal";
    EXPECT_EQ(storetest::consoleLinesWith("Whoops, couldn't save: ").size(), 1u) << "one failed save, then it stops";
    const long long storedBefore = count(c.entity);
    EXPECT_GT(storedBefore, 0);
    EXPECT_LT(storedBefore, 200);

    // A new start over the same file: room again, and the same update asked once more.
    useStack(folder.path(), "");
    ASSERT_TRUE(c.import(reply).ok());
    EXPECT_EQ(count(c.entity), 200);
    EXPECT_EQ(stored(c.entity, 200)[c.nameKey], Value("Loc 200"));
    useStack(docs.path(), "");
  }
}

TEST_F(TKCoreDataTest, AFailedSaveOtherThanAFullDiskAlsoFailsTheImport) {
  TKCoreData::updateLocation(place(1, "Crap"));
  stack->managedObjectContext();
  sql("CREATE TRIGGER no_insert BEFORE INSERT ON TKLocation WHEN NEW.name = 'Refuzat' BEGIN SELECT "
      "RAISE(ABORT, 'refused'); END;");
  fm::Status refused = tk::importPlacesUpdate(Value::dict(
      {{"locations", Value::list({Value::dict({{"id", Value(2)}, {"name", Value("Refuzat")}}),
                                  Value::dict({{"id", Value(3)}, {"name", Value("Somn")}})})}}));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(tk::isStoreFailure(refused.error()));
  EXPECT_FALSE(tk::isStorageFull(refused.error()));
  EXPECT_TRUE(stored("TKLocation", 3).isAbsent()) << "the import stopped at the failed save";
}

// An id names the record an update overwrites: only an exact integer does, for members and
// notifications as for places; anything else is skipped with a console line.
TEST_F(TKCoreDataTest, OnlyAnExactIntegerIdMatchesAStoredRecord) {
  struct Case {
    const char* what;
    std::function<fm::Status(const Value&)> update;
    const char* entity;
    const char* key;
  };
  const Case cases[] = {
      {"places", TKCoreData::updateLocation, "TKLocation", "name"},
      {"members", TKCoreData::updateFriends, "TKFriend", "nume"},
      {"notifications",
       [](const Value& v) {
         TKCoreData::updateNotifications(v);
         return fm::Status(fm::Ok{});
       },
       "TKNotification", "value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.update(Value::dict({{"id", Value(1)}, {c.key, Value("Primul")}})).ok());
    ASSERT_TRUE(c.update(Value::dict({{"id", Value("500013")}, {c.key, Value("Al doilea")}})).ok());
    fm::log::clearCaptured();
    for (const Value& id : {Value(1.5), Value("1.5"), Value("500013; DROP TABLE TKLocation"), Value(" 1")}) {
      EXPECT_TRUE(c.update(Value::dict({{"id", id}, {c.key, Value("Peste")}})).ok()) << id.description();
    }
    EXPECT_EQ(storetest::consoleLinesWith("without a usable \"id\"").size(), 4u);
    EXPECT_EQ(count(c.entity), 2);
    EXPECT_EQ(stored(c.entity, 1)[c.key], Value("Primul"));
    EXPECT_EQ(stored(c.entity, 500013)[c.key], Value("Al doilea"));
  }
}

// Elements the rules do not cover: each gives a console line, keeps what it can, and never stops
// the import of the next element.
TEST_F(TKCoreDataTest, UnexpectedValuesAreSkippedWithAConsoleLine) {
  struct Case {
    const char* what;
    std::function<void()> import;
    const char* line;
    std::function<void(TKCoreDataTest&)> check;
  };
  auto item = [](std::initializer_list<std::pair<std::string_view, Value>> keys) {
    return tk::locationRecordFromReplyItem(Value::dict(keys));
  };
  const Case cases[] = {
      {"a place that is not a dictionary",
       [] { TKCoreData::updateLocation(tk::locationRecordFromReplyItem(Value("loc"))); },
       "Skipped a place that is not a dictionary",
       [](TKCoreDataTest& t) { EXPECT_EQ(t.count("TKLocation"), 0); }},
      {"an id that is an object",
       [&] {
         TKCoreData::updateLocation(item({{"id", Value::dict({{"x", Value(1)}})}, {"name", Value("A")}}));
       },
       "without a usable \"id\"", [](TKCoreDataTest& t) { EXPECT_EQ(t.count("TKLocation"), 0); }},
      {"type-specific fields in a list",
       [&] {
         TKCoreData::updateLocation(item(
             {{"id", Value(21)}, {"name", Value("B")}, {"informatii_specifice", Value::list({Value("x")})}}));
       },
       "\"informatii_specifice\" of place 21",
       [](TKCoreDataTest& t) { EXPECT_EQ(t.stored("TKLocation", 21)["name"], Value("B")); }},
      {"a label that names nothing",
       [&] {
         TKCoreData::updateLocation(item(
             {{"id", Value(22)},
              {"informatii_specifice", Value::dict({{"( - )", Value("x")}, {"Judet", Value("Cluj")}})}}));
       },
       "the label names no attribute",
       [](TKCoreDataTest& t) { EXPECT_EQ(t.stored("TKLocation", 22)["judet"], Value("Cluj")); }},
      {"a label without an attribute",
       [&] {
         TKCoreData::updateLocation(
             item({{"id", Value(23)},
                   {"informatii_specifice",
                    Value::dict({{"Adancime maxima", Value("5")}, {"Apa", Value("Lac")}})}}));
       },
       "\"adancimeMaxima\" is not an attribute",
       [](TKCoreDataTest& t) { EXPECT_EQ(t.stored("TKLocation", 23)["apa"], Value("Lac")); }},
      {"a field that is a dictionary",
       [&] {
         TKCoreData::updateLocation(item(
             {{"id", Value(24)},
              {"informatii_specifice", Value::dict({{"Judet", Value::dict({})}, {"Apa", Value("Rau")}})}}));
       },
       "field \"Judet\" of place 24",
       [](TKCoreDataTest& t) { EXPECT_EQ(t.stored("TKLocation", 24)["apa"], Value("Rau")); }},
      {"an archive that does not decode",
       [] {
         TKCoreData::updateLocation(
             Value::dict({{"id", Value(25)}, {"name", Value("E")}, {"images", Value(fm::Bytes{1, 2, 3})}}));
       },
       "does not decode",
       [](TKCoreDataTest& t) {
         EXPECT_EQ(t.stored("TKLocation", 25)["name"], Value("E"));
         EXPECT_TRUE(t.stored("TKLocation", 25)["images"].isAbsent());
       }},
      {"a member that is not a dictionary", [] { TKCoreData::updateFriends(Value(5)); },
       "Skipped a member that is not a dictionary",
       [](TKCoreDataTest& t) { EXPECT_EQ(t.count("TKFriend"), 0); }},
      {"a member without an id",
       [] {
         TKCoreData::updateFriends(Value::dict({{"nume", Value("Fara id")}}));
       },
       "Skipped a member without a usable \"id\"",
       [](TKCoreDataTest& t) { EXPECT_EQ(t.count("TKFriend"), 0); }},
      {"a member value that is an object",
       [] {
         TKCoreData::updateFriends(Value::dict({{"id", Value(8)},
                                                {"nume", Value::dict({})},
                                                {"username", Value("u8")},
                                                {"porecla", Value("x")}}));
       },
       "\"nume\" of member 8",
       [](TKCoreDataTest& t) {
         EXPECT_EQ(t.stored("TKFriend", 8)["username"], Value("u8"));
         EXPECT_EQ(storetest::consoleLinesWith("\"porecla\" of member 8").size(), 1u);
       }},
  };
  long long next = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fm::log::clearCaptured();
    TKCoreData::emptyCoreData();
    c.import();
    EXPECT_EQ(storetest::consoleLinesWith(c.line).size(), 1u)
        << "console: " << ::testing::PrintToString(fm::log::captured());
    c.check(*this);
    // The import goes on with the next element.
    TKCoreData::updateLocation(place(++next, "Urmatorul"));
    EXPECT_EQ(stored("TKLocation", next)["name"], Value("Urmatorul"));
  }
}

}  // namespace
