// The object store on its own: model checks, typed attributes, fetches, identity, saving.

#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/reply_arena.h"
#include "platform/foundation/key_reader.h"
#include "platform/store/context.h"
#include "platform/store/store_files.h"
#include "store_test_support.h"

namespace {

using namespace fm::store;
using fm::Value;

std::shared_ptr<const Model> fishModel() {
  auto made = Model::make("Test", {Entity("Fish", {
                                                      {"id", AttributeType::Integer, true},
                                                      {"name", AttributeType::Text},
                                                      {"weight", AttributeType::Double},
                                                      {"photo", AttributeType::Data},
                                                      {"tag", AttributeType::JsonScalar, true},
                                                      {"email", AttributeType::Text},
                                                      {"eMail", AttributeType::Text},
                                                  })});
  EXPECT_TRUE(made.ok());
  return made.value();
}

class ObjectStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void open() {
    context.reset();
    coordinator = std::make_shared<Coordinator>(fishModel());
    ASSERT_TRUE(coordinator->addSQLiteStore(path()).ok());
    context = Context::create(coordinator);
  }
  void reopen() {
    context.reset();
    coordinator.reset();
    open();
  }
  std::string path() const { return dir / "fish.sqlite"; }
  StoredObjectRef fish(long long id, const std::string& name) {
    auto f = context->insertNewObject("Fish");
    EXPECT_TRUE(f->setValue("id", Value(id)).ok());
    EXPECT_TRUE(f->setValue("name", Value(name)).ok());
    return f;
  }
  // Runs SQL on a connection of its own, as another program would.
  void rawSql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  }
  long long rawCount(const std::string& table) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      n = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return n;
  }

  storetest::ScratchDir dir;
  std::shared_ptr<Coordinator> coordinator;
  std::shared_ptr<Context> context;
};

TEST(ModelTest, RefusesNamesThatCannotBeTablesOrColumns) {
  struct Case {
    const char* what;
    std::vector<Entity> entities;
  };
  std::vector<Case> cases;
  cases.push_back({"quote in entity", {Entity("Fi\"sh", {{"id", AttributeType::Integer}})}});
  cases.push_back({"empty attribute", {Entity("Fish", {{"", AttributeType::Integer}})}});
  cases.push_back({"SQL in attribute", {Entity("Fish", {{"id; DROP TABLE x", AttributeType::Integer}})}});
  cases.push_back({"leading digit", {Entity("Fish", {{"1id", AttributeType::Integer}})}});
  cases.push_back({"leading underscore", {Entity("Fish", {{"_pk", AttributeType::Integer}})}});
  cases.push_back({"same attribute twice",
                   {Entity("Fish", {{"id", AttributeType::Integer}, {"id", AttributeType::Text}})}});
  cases.push_back({"entities differing in case", {Entity("Fish", {}), Entity("FISH", {})}});
  for (auto& c : cases) EXPECT_FALSE(Model::make("M", std::move(c.entities)).ok()) << c.what;
}

TEST(ModelTest, CoercesValuesToTheAttributeTypeOrRefusesThem) {
  struct Case {
    AttributeType type;
    Value in;
    bool accepted;
    Value out;
  };
  const Value list = Value::list({Value(1)});
  const Value dict = Value::dict({{"a", Value(1)}});
  const Case cases[] = {
      {AttributeType::Integer, Value(7), true, Value(7)},
      {AttributeType::Integer, Value(" 42 "), true, Value(42)},
      {AttributeType::Integer, Value(3.9), true, Value(3)},
      {AttributeType::Integer, Value("12abc"), false, Value()},
      {AttributeType::Integer, list, false, Value()},
      {AttributeType::Double, Value("2.5"), true, Value(2.5)},
      {AttributeType::Text, Value("Snagov"), true, Value("Snagov")},
      {AttributeType::Text, Value(12), true, Value("12")},
      {AttributeType::Text, Value(true), true, Value("1")},
      {AttributeType::Text, dict, false, Value()},
      {AttributeType::Data, Value("text"), false, Value()},
      {AttributeType::JsonScalar, Value("12"), true, Value("12")},
      {AttributeType::JsonScalar, Value(12), true, Value(12)},
      {AttributeType::JsonScalar, Value(false), true, Value(0)},
      {AttributeType::JsonScalar, list, false, Value()},
      {AttributeType::Text, Value::null(), true, Value()},
  };
  for (const Case& c : cases) {
    auto r = coerceForAttribute(Attribute{"a", c.type}, c.in);
    ASSERT_EQ(r.ok(), c.accepted) << c.in.description();
    if (!c.accepted) continue;
    EXPECT_EQ(r.value().kind(), c.out.kind()) << c.in.description();
    EXPECT_EQ(r.value(), c.out) << c.in.description();
  }
}

TEST_F(ObjectStoreTest, ValuesSurviveReopeningInTheirTypes) {
  auto f = fish(1, "Crap");
  ASSERT_TRUE(f->setValue("weight", Value(2.25)).ok());
  ASSERT_TRUE(f->setValue("photo", Value(fm::Bytes{1, 2, 3})).ok());
  ASSERT_TRUE(f->setValue("tag", Value("12")).ok());
  ASSERT_TRUE(f->setValue("email", Value("mic@x.ro")).ok());
  ASSERT_TRUE(f->setValue("eMail", Value("MARE@x.ro")).ok());
  ASSERT_TRUE(context->save().ok());
  reopen();
  auto all = context->fetchObjects(FetchRequest::all("Fish"));
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 1u);
  const auto& g = all->front();
  EXPECT_EQ(g->valueForKey("id"), Value(1));
  EXPECT_EQ(g->valueForKey("weight"), Value(2.25));
  EXPECT_EQ(g->valueForKey("photo"), Value(fm::Bytes{1, 2, 3}));
  EXPECT_TRUE(g->valueForKey("tag").isString());
  // Names that differ only in case are different attributes.
  EXPECT_EQ(g->valueForKey("email"), Value("mic@x.ro"));
  EXPECT_EQ(g->valueForKey("eMail"), Value("MARE@x.ro"));
  EXPECT_TRUE(g->valueForKey("no_such_key").isAbsent());
  EXPECT_EQ(g->keys(), (std::vector<std::string>{"id", "name", "weight", "photo", "tag", "email", "eMail"}));
}

// A fetch of every record keeps each row as read and makes the values when the record is first
// read: what every kind of value reads back, what a sort and a key table read of the rows, and
// what a change saves must be what a record read whole gives.
TEST_F(ObjectStoreTest, RecordsFetchedInBulkReadAndSaveAsRecordsReadWhole) {
  const std::string longName(300, 'S');
  struct Case {
    long long id;
    Value name, weight, photo, tag;
  } cases[] = {
      {1, Value("Crap"), Value(2.25), Value(fm::Bytes{1, 2, 3}), Value("12")},
      {2, Value(longName), Value(), Value(fm::Bytes{}), Value(7)},
      {3, Value("Știucă de baltă, mare"), Value(-0.5), Value(), Value(2.5)},
      {4, Value(), Value(1e300), Value(fm::Bytes(5000, 0xAB)), Value()},
  };
  for (const Case& c : cases) {
    auto f = context->insertNewObject("Fish");
    ASSERT_TRUE(f->setValue("id", Value(c.id)).ok());
    for (const auto& [key, value] : {std::pair<const char*, Value>{"name", c.name}, {"weight", c.weight},
                                     {"photo", c.photo}, {"tag", c.tag}})
      ASSERT_TRUE(f->setValue(key, value).ok());
  }
  ASSERT_TRUE(context->save().ok());
  reopen();
  std::shared_ptr<const fm::KeyColumns> columns;
  auto bulk = context->fetchObjects(FetchRequest::all("Fish").sortedBy("name"), {"name", "tag"}, columns);
  ASSERT_TRUE(bulk.ok());
  ASSERT_EQ(bulk->size(), 4u);
  // SQLite's order: no name first, then the names by their bytes.
  std::vector<long long> order;
  for (const auto& f : *bulk) order.push_back(f->valueForKey("id").intValue());
  EXPECT_EQ(order, (std::vector<long long>{4, 1, 2, 3}));

  std::vector<Value> records(bulk->begin(), bulk->end());
  std::vector<Value> copied(records.size() * 2);
  fm::KeyReader reader({"name", "tag"});
  reader.visitEach(records, [&](std::size_t i, std::size_t k, const Value& v) { copied[i * 2 + k] = v; },
                   columns.get());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Case& c = cases[order[i] - 1];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(copied[i * 2], c.name);
    EXPECT_EQ(copied[i * 2 + 1], c.tag);
    auto looked = context->fetchObjects(FetchRequest::all("Fish").where("id", Value(c.id)));
    ASSERT_TRUE(looked.ok() && looked->size() == 1u);
    EXPECT_EQ(looked->front(), (*bulk)[i]) << "one record, however it is fetched";
    EXPECT_EQ(records[i]["name"], c.name);
    EXPECT_EQ(records[i]["weight"], c.weight);
    EXPECT_EQ(records[i]["photo"], c.photo);
    EXPECT_EQ(records[i]["tag"], c.tag);
  }

  // A change to a record fetched in bulk and not read yet keeps every other value.
  reopen();
  auto again = context->fetchObjects(FetchRequest::all("Fish"));
  ASSERT_TRUE(again.ok());
  for (const auto& f : *again) ASSERT_TRUE(f->setValue("email", Value("pescar@x.ro")).ok());
  ASSERT_TRUE(context->save().ok());
  reopen();
  auto saved = context->fetchObjects(FetchRequest::all("Fish").sortedBy("id"));
  ASSERT_TRUE(saved.ok());
  ASSERT_EQ(saved->size(), 4u);
  for (const Case& c : cases) {
    const auto& f = (*saved)[static_cast<std::size_t>(c.id - 1)];
    f->fireFault();
    EXPECT_EQ(f->valueForKey("name"), c.name) << c.id;
    EXPECT_EQ(f->valueForKey("photo"), c.photo) << c.id;
    EXPECT_EQ(f->valueForKey("tag"), c.tag) << c.id;
    EXPECT_EQ(f->valueForKey("email"), Value("pescar@x.ro")) << c.id;
  }
}

TEST_F(ObjectStoreTest, TheSameRowFetchedTwiceIsTheSameObject) {
  fish(1, "Crap");
  fish(2, "Somn");
  ASSERT_TRUE(context->save().ok());
  auto byId = context->fetchObjects(FetchRequest::all("Fish").where("id", Value(2)));
  auto all = context->fetchObjects(FetchRequest::all("Fish").sortedBy("name"));
  ASSERT_TRUE(byId.ok() && all.ok());
  ASSERT_EQ(byId->size(), 1u);
  EXPECT_EQ(byId->front().get(), all->at(1).get());
  // A holder of the record sees a change made through another fetch.
  Value held(all->at(1));
  ASSERT_TRUE(byId->front()->setValue("name", Value("Somn mare")).ok());
  EXPECT_EQ(held["name"], Value("Somn mare"));
}

// A row freed by a delete may be given to a record inserted in the same save; the new record
// must still be the one object for its row.
TEST_F(ObjectStoreTest, ARecordInsertedWhereADeletedOneWasStaysUnique) {
  fish(1, "Crap");
  ASSERT_TRUE(context->save().ok());
  auto old = context->fetchObjects(FetchRequest::all("Fish"));
  ASSERT_TRUE(old.ok() && old->size() == 1u);
  context->deleteObject(old->front());
  auto added = fish(2, "Somn");
  ASSERT_TRUE(context->save().ok());
  auto byId = context->fetchObjects(FetchRequest::all("Fish").where("id", Value(2)));
  ASSERT_TRUE(byId.ok());
  ASSERT_EQ(byId->size(), 1u);
  EXPECT_EQ(byId->front().get(), added.get());
  ASSERT_TRUE(byId->front()->setValue("name", Value("Somn mare")).ok());
  EXPECT_EQ(added->valueForKey("name"), Value("Somn mare"));
}

TEST_F(ObjectStoreTest, ARecordOutlivesItsContextAndStore) {
  fish(1, "Crap");
  ASSERT_TRUE(context->save().ok());
  auto all = context->fetchObjects(FetchRequest::all("Fish"));
  ASSERT_TRUE(all.ok());
  Value held(all->front());
  context.reset();
  coordinator.reset();
  EXPECT_EQ(held["name"], Value("Crap"));
  EXPECT_EQ(held.objectRef()->keys().size(), 2u);
}

// Records live for the run, replies only as long as their import: a record keeps copies of the
// texts it was given, so that no reply's memory stays behind for one of its texts.
TEST_F(ObjectStoreTest, ARecordKeepsNoReplyAliveForItsValues) {
  auto parsed = fm::json::parse(
      R"({"id":"7","name":"Lacul Snagov de la marginea pădurii","tag":"un text de peste douăsprezece litere"})");
  ASSERT_TRUE(parsed.ok());
  Value reply = std::move(*parsed);
  fm::ReplyArena* arena = reply.arena();
  ASSERT_NE(arena, nullptr);
  auto f = context->insertNewObject("Fish");
  ASSERT_TRUE(f->setValue("id", reply["id"]).ok());
  ASSERT_TRUE(f->setValue("name", reply["name"]).ok());
  ASSERT_TRUE(f->setValue("tag", reply["tag"]).ok());
  ASSERT_TRUE(f->setValue("email", reply["tag"]).ok());
  EXPECT_EQ(arena->holders(), 1u) << "only the reply itself";
  ASSERT_TRUE(context->save().ok());
  reply = Value();
  EXPECT_EQ(f->valueForKey("name"), Value("Lacul Snagov de la marginea pădurii"));
  EXPECT_EQ(f->valueForKey("tag"), Value("un text de peste douăsprezece litere"));
  EXPECT_EQ(f->valueForKey("email").arena(), nullptr);
  // A value equal to the one held changes nothing, whatever reply it comes in.
  auto again = fm::json::parse(R"({"name":"Lacul Snagov de la marginea pădurii"})");
  ASSERT_TRUE(f->setValue("name", (*again)["name"]).ok());
  EXPECT_EQ(again->arena()->holders(), 1u);
  EXPECT_FALSE(context->hasChanges());
}

TEST_F(ObjectStoreTest, APredicateValueIsBoundNeverSpliced) {
  fish(1, "Crap");
  fish(2, "x' OR '1'='1");
  ASSERT_TRUE(context->save().ok());
  auto hit = context->fetchObjects(FetchRequest::all("Fish").where("name", Value("x' OR '1'='1")));
  ASSERT_TRUE(hit.ok());
  ASSERT_EQ(hit->size(), 1u);
  EXPECT_EQ(hit->front()->valueForKey("id"), Value(2));
  auto none = context->fetchObjects(FetchRequest::all("Fish").where("name", Value("' OR 1=1 --")));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(context->fetchObjects(FetchRequest::all("Fish").where("name) OR (1", Value(1))).ok());
  EXPECT_FALSE(context->fetchObjects(FetchRequest::all("Fish\" --")).ok());
}

TEST_F(ObjectStoreTest, AJsonScalarMatchesAnIntegerWhetherStoredAsNumberOrText) {
  fish(1, "a")->setValue("tag", Value(12));
  fish(2, "b")->setValue("tag", Value("12"));
  fish(3, "c")->setValue("tag", Value("120"));
  ASSERT_TRUE(context->save().ok());
  auto hits = context->fetchObjects(FetchRequest::all("Fish").where("tag", Value(12)).sortedBy("id"));
  ASSERT_TRUE(hits.ok());
  ASSERT_EQ(hits->size(), 2u);
  EXPECT_EQ(hits->at(0)->valueForKey("tag"), Value(12));
  EXPECT_EQ(hits->at(1)->valueForKey("tag"), Value("12"));  // kept as the text it was
}

TEST_F(ObjectStoreTest, SortsBothWaysAndGivesDictionariesAndIdentities) {
  fish(1, "Caras");
  fish(2, "Avat")->setValue("weight", Value(1.5));
  fish(3, "Biban");
  ASSERT_TRUE(context->save().ok());
  auto names = [](const std::vector<Value>& dicts) {
    std::string out;
    for (const auto& d : dicts) out += std::string(d["name"].text()) + ",";
    return out;
  };
  auto up = context->fetchDictionaries(FetchRequest::all("Fish").sortedBy("name"));
  auto down = context->fetchDictionaries(FetchRequest::all("Fish").sortedBy("name", false));
  ASSERT_TRUE(up.ok() && down.ok());
  EXPECT_EQ(names(up.value()), "Avat,Biban,Caras,");
  EXPECT_EQ(names(down.value()), "Caras,Biban,Avat,");
  // A dictionary holds only the attributes with a value.
  EXPECT_EQ(up->at(0).count(), 3u);
  EXPECT_EQ(up->at(1).count(), 2u);
  auto ids = context->fetchIdentities(FetchRequest::all("Fish").sortedBy("name"));
  ASSERT_TRUE(ids.ok());
  ASSERT_EQ(ids->size(), 3u);
  auto faulted = context->objectWithID(ids->at(0));
  EXPECT_EQ(faulted->valueForKey("name"), Value("Avat"));
}

TEST_F(ObjectStoreTest, UnsavedChangesAreSeenByFetchesAndDeletesBySave) {
  fish(1, "Crap");
  fish(2, "Somn");
  ASSERT_TRUE(context->save().ok());
  auto pending = fish(3, "Alb");
  auto ids = context->fetchIdentities(FetchRequest::all("Fish").where("id", Value(1)));
  ASSERT_TRUE(ids.ok());
  context->deleteObject(ids->front());
  auto seen = context->fetchDictionaries(FetchRequest::all("Fish").sortedBy("name"));
  ASSERT_TRUE(seen.ok());
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ(seen->at(0)["name"], Value("Alb"));
  EXPECT_EQ(seen->at(1)["name"], Value("Somn"));
  ASSERT_TRUE(context->save().ok());
  reopen();
  EXPECT_EQ(context->count(FetchRequest::all("Fish")).valueOr(-1), 2);
  EXPECT_EQ(context->count(FetchRequest::all("Fish").where("id", Value(1))).valueOr(-1), 0);
}

TEST_F(ObjectStoreTest, AFailedSaveKeepsItsChangesForTheNextSave) {
  rawSql(
      "CREATE TRIGGER refuse BEFORE INSERT ON Fish WHEN NEW.name = 'Stiuca' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  fish(1, "Crap");
  fish(2, "Stiuca");
  auto failed = context->save();
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().message.find("refused"), std::string::npos);
  EXPECT_TRUE(context->hasChanges());
  // All or nothing: the first fish was not written either, yet both stay in the context.
  EXPECT_EQ(rawCount("Fish"), 0);
  EXPECT_EQ(context->count(FetchRequest::all("Fish")).valueOr(-1), 2);
  rawSql("DROP TRIGGER refuse");
  ASSERT_TRUE(context->save().ok());
  EXPECT_FALSE(context->hasChanges());
  reopen();
  EXPECT_EQ(context->count(FetchRequest::all("Fish")).valueOr(-1), 2);
}

// A write transaction around a look-up and its save: the save ends it and is seen by other
// connections; work that saves nothing, saves that fail and nested uses leave no transaction
// open behind them (another connection can still write).
TEST_F(ObjectStoreTest, PerformWritingEndsItsTransactionWhateverTheWorkDoes) {
  fish(1, "Crap");
  ASSERT_TRUE(context->save().ok());

  // A look-up, a change and its save.
  context->performWriting([&] {
    auto found = context->fetchObjects(FetchRequest::all("Fish").where("id", Value(1)));
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found->size(), 1u);
    ASSERT_TRUE(found->front()->setValue("weight", Value(3.5)).ok());
    ASSERT_TRUE(context->save().ok());
  });
  rawSql("INSERT INTO Fish (id, name) VALUES (10, 'din afară')");
  EXPECT_EQ(rawCount("Fish"), 2);

  // Nothing saved, nested, and a second save inside that opens a transaction of its own.
  int answer = context->performWriting([&] {
    (void)context->count(FetchRequest::all("Fish"));
    context->performWriting([&] { fish(2, "Lin"); });
    EXPECT_TRUE(context->save().ok());
    fish(3, "Somn");
    EXPECT_TRUE(context->save().ok());
    return 7;
  });
  EXPECT_EQ(answer, 7);
  context->performWriting([&] { (void)context->count(FetchRequest::all("Fish")); });
  rawSql("INSERT INTO Fish (id, name) VALUES (11, 'tot din afară')");
  EXPECT_EQ(rawCount("Fish"), 5);

  // A save that fails inside rolls back; the changes wait for the next save.
  rawSql(
      "CREATE TRIGGER refuse BEFORE INSERT ON Fish WHEN NEW.name = 'Stiuca' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  context->performWriting([&] {
    fish(4, "Stiuca");
    EXPECT_FALSE(context->save().ok());
  });
  rawSql("DROP TRIGGER refuse");
  EXPECT_EQ(rawCount("Fish"), 5);
  context->performWriting([&] { EXPECT_TRUE(context->save().ok()); });
  EXPECT_EQ(rawCount("Fish"), 6);
  reopen();
  auto first = context->fetchObjects(FetchRequest::all("Fish").where("id", Value(1)));
  ASSERT_TRUE(first.ok());
  ASSERT_EQ(first->size(), 1u);
  EXPECT_EQ(first->front()->valueForKey("weight"), Value(3.5));
}

TEST_F(ObjectStoreTest, ARefusedValueChangesNothing) {
  auto f = fish(1, "Crap");
  EXPECT_FALSE(f->setValue("name", Value::list({Value("a")})).ok());
  EXPECT_FALSE(f->setValue("fins", Value(5)).ok());
  EXPECT_EQ(f->valueForKey("name"), Value("Crap"));
  ASSERT_TRUE(f->setValue("name", Value::null()).ok());
  EXPECT_TRUE(f->valueForKey("name").isAbsent());
}

TEST_F(ObjectStoreTest, AStoreFromAnEarlierModelGainsTheNewColumnsAndKeepsItsRows) {
  context.reset();
  coordinator.reset();
  std::filesystem::remove(path());
  rawSql(
      "CREATE TABLE Fish (_pk INTEGER PRIMARY KEY, id INTEGER, name TEXT); INSERT INTO Fish(id, name) VALUES "
      "(7, 'Vechi');");
  open();
  auto all = context->fetchObjects(FetchRequest::all("Fish"));
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ(all->front()->valueForKey("name"), Value("Vechi"));
  ASSERT_TRUE(all->front()->setValue("weight", Value(3.0)).ok());
  EXPECT_TRUE(context->save().ok());
}

TEST(StoreFileTest, AFileThatIsNotADatabaseIsRefusedAndLeftAsItWas) {
  storetest::ScratchDir dir;
  const std::string path = dir / "broken.sqlite";
  const std::string garbage(4096, 'x');
  ASSERT_TRUE(fm::files::writeAtomically(path, std::string_view(garbage)).ok());
  Coordinator coordinator(fishModel());
  auto added = coordinator.addSQLiteStore(path);
  EXPECT_FALSE(added.ok());
  EXPECT_FALSE(coordinator.hasStore());
  EXPECT_EQ(fm::files::readText(path).valueOr(""), garbage);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

// A database made by another program: its table has the entity's name but not the store's own
// row key, so records could be read but never written back. It is refused, and left as it was.
TEST_F(ObjectStoreTest, ATableThatDoesNotFitTheModelIsRefused) {
  context.reset();
  coordinator.reset();
  std::filesystem::remove(path());
  rawSql("CREATE TABLE Fish (id INTEGER, name TEXT); INSERT INTO Fish(id, name) VALUES (7, 'Strain');");
  Coordinator other(fishModel());
  auto added = other.addSQLiteStore(path());
  EXPECT_FALSE(added.ok());
  EXPECT_FALSE(other.hasStore());
  EXPECT_EQ(rawCount("Fish"), 1);
  // No column was added to the table that is not ours.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  int columns = -1;
  if (sqlite3_prepare_v2(db, "SELECT * FROM Fish", -1, &stmt, nullptr) == SQLITE_OK)
    columns = sqlite3_column_count(stmt);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ(columns, 2);
}

TEST(StoreFileTest, ANewStoreAndItsCopiesAreTheOwnersAlone) {
  storetest::ScratchDir dir;
  const mode_t mask = ::umask(022);
  Coordinator coordinator(fishModel());
  ASSERT_TRUE(coordinator.addSQLiteStore(dir / "new.sqlite").ok());
  ASSERT_TRUE(fm::files::writeAtomically(dir / "shipped", std::string_view("shipped")).ok());
  ASSERT_TRUE(copyFileIfAbsent(dir / "shipped", dir / "copied").ok());
  ::umask(mask);
  for (const char* name : {"new.sqlite", "copied"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << e.path() << " (journals take the store's mode)";
  }
}

TEST(StoreFileTest, CopyIfAbsentNeverReplacesAFile) {
  storetest::ScratchDir dir;
  ASSERT_TRUE(fm::files::writeAtomically(dir / "shipped", std::string_view("shipped")).ok());
  auto first = copyFileIfAbsent(dir / "shipped", dir / "mine");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first.value());
  ASSERT_TRUE(fm::files::writeAtomically(dir / "mine", std::string_view("changed")).ok());
  auto second = copyFileIfAbsent(dir / "shipped", dir / "mine");
  ASSERT_TRUE(second.ok());
  EXPECT_FALSE(second.value());
  EXPECT_EQ(fm::files::readText(dir / "mine").valueOr(""), "changed");
  EXPECT_FALSE(copyFileIfAbsent(dir / "missing", dir / "other").ok());
  EXPECT_FALSE(std::filesystem::exists(dir / "other"));
  // Nothing but the two files is left behind.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      2);
}

}  // namespace

namespace {

// The rows' keys in the order SQLite itself sorts the table by `order`.
std::vector<long long> sqliteOrder(const std::string& path, const std::string& order) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT \"_pk\" FROM \"Fish\" ORDER BY " + order).c_str(), -1, &stmt, nullptr),
            SQLITE_OK);
  std::vector<long long> out;
  while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(sqlite3_column_int64(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

}  // namespace

TEST_F(ObjectStoreTest, SortedFetchesKeepSqlitesOrderForEveryKindOfValueAndForTies) {
  // Texts compared by bytes (capitals, diacritics, prefixes), equal names, a missing name, and
  // values of other kinds written behind the store's back.
  const char* names[] = {"știucă", "Somn", "somn", "Somn", "", "Avat", "avat ", "Ştiucă", "Somn"};
  long long id = 1;
  for (const char* name : names) fish(id++, name);
  fish(id++, "x")->setValue("name", Value());
  ASSERT_TRUE(context->save().ok());
  rawSql("INSERT INTO \"Fish\" (\"id\", \"name\") VALUES (20, 12), (21, 3.5), (22, x'00ff'), (23, 'Somn')");
  reopen();
  for (bool ascending : {true, false}) {
    std::vector<long long> expected =
        sqliteOrder(path(), std::string("\"name\"") + (ascending ? " ASC" : " DESC") + ", \"_pk\" ASC");
    auto objects = context->fetchObjects(FetchRequest::all("Fish").sortedBy("name", ascending));
    auto dicts = context->fetchDictionaries(FetchRequest::all("Fish").sortedBy("name", ascending));
    auto ids = context->fetchIdentities(FetchRequest::all("Fish").sortedBy("name", ascending));
    ASSERT_TRUE(objects.ok() && dicts.ok() && ids.ok());
    std::vector<long long> fromObjects, fromDicts, fromIds;
    for (const auto& o : objects.value()) fromObjects.push_back(o->objectID().row);
    for (const auto& d : dicts.value()) fromDicts.push_back(d["id"].intValue());
    for (const auto& i : ids.value()) fromIds.push_back(i.row);
    EXPECT_EQ(fromObjects, expected) << ascending;
    EXPECT_EQ(fromIds, expected) << ascending;
    // Rows were inserted in id order, so the ids follow the rows.
    std::vector<long long> expectedIds;
    for (long long row : expected) expectedIds.push_back(row <= 10 ? row : row + 9);
    EXPECT_EQ(fromDicts, expectedIds) << ascending;
  }
}

namespace {

// A record that is neither a dictionary nor a stored record.
class PlainRecord : public fm::Object {
 public:
  Value valueForKey(std::string_view key) const override { return key == "name" ? Value("Plătică") : Value(); }
  std::vector<std::string> keys() const override { return {"name"}; }
};

}  // namespace

// A key reader gives for every key exactly what record[key] gives, whatever the record: stored
// records (fetched, just inserted, or faulted in after their context saw them as rows),
// dictionaries whose order of keys changes from one to the next, a dictionary large enough to be
// hashed, another kind of object, and values that are not records. Keys out of the model's
// order, unknown and repeated.
TEST_F(ObjectStoreTest, AKeyReaderAnswersWhatEachKeyAnswers) {
  auto saved = fish(1, "Crap");
  ASSERT_TRUE(saved->setValue("weight", Value(2.25)).ok());
  ASSERT_TRUE(saved->setValue("photo", Value(fm::Bytes{1, 2, 3})).ok());
  ASSERT_TRUE(saved->setValue("tag", Value("un text destul de lung ca să nu încapă în valoare")).ok());
  fish(2, "Știucă");
  ASSERT_TRUE(context->save().ok());
  reopen();
  auto fetched = context->fetchObjects(FetchRequest::all("Fish").sortedBy("id"));
  ASSERT_TRUE(fetched.ok());
  ASSERT_EQ(fetched->size(), 2u);
  auto inserted = fish(3, "Somn");
  ASSERT_TRUE(inserted->setValue("weight", Value(40)).ok());

  Value big = Value::newDict();
  for (int i = 0; i < 40; ++i) big.set("k" + std::to_string(i), Value(i));
  big.set("name", Value("Mare"));
  big.set("weight", Value(1.5));
  const std::vector<Value> records{
      Value(fetched->at(0)),
      Value::dict({{"id", Value(4)}, {"name", Value("Lin")}, {"weight", Value(0.5)}}),
      Value::dict({{"weight", Value(0.7)}, {"tag", Value::null()}, {"id", Value(5)}}),
      Value::dict({{"id", Value(6)}, {"name", Value("Avat")}}),
      Value(fetched->at(1)),
      big,
      Value(std::make_shared<PlainRecord>()),
      Value(inserted),
      Value(7),
      Value(),
      Value::newDict(),
  };
  const std::vector<std::string> keys{"weight", "id", "nope", "name", "tag", "name", "photo"};
  fm::KeyReader reader(keys);

  auto check = [&](std::size_t i, std::size_t k, const Value& v) {
    Value expected = records[i][keys[k]];
    EXPECT_EQ(v.kind(), expected.kind()) << "record " << i << ", key " << keys[k];
    EXPECT_EQ(v, expected) << "record " << i << ", key " << keys[k];
  };
  // Twice, so that the second round meets kinds and orders of keys the reader has learnt.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      std::vector<std::size_t> seen;
      reader.visit(records[i], [&](std::size_t k, const Value& v) {
        seen.push_back(k);
        check(i, k, v);
      });
      EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6})) << "record " << i;
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> order;
  reader.visitEach(records, [&](std::size_t i, std::size_t k, const Value& v) {
    order.emplace_back(i, k);
    check(i, k, v);
  });
  ASSERT_EQ(order.size(), records.size() * keys.size());
  for (std::size_t n = 0; n < order.size(); ++n)
    EXPECT_EQ(order[n], std::make_pair(n / keys.size(), n % keys.size()));
}

// A search reads a record's texts where the record holds them: the same texts as the keys
// answer, for records loaded in bulk (their rows as read), read whole, written since, inserted
// and not saved, dictionaries and other objects; numbers, data and absent keys give none.
TEST_F(ObjectStoreTest, ATextReaderGivesTheTextsTheKeysAnswer) {
  auto saved = fish(1, "Crap");
  ASSERT_TRUE(saved->setValue("weight", Value(2.25)).ok());
  ASSERT_TRUE(saved->setValue("photo", Value(fm::Bytes{1, 2, 3})).ok());
  ASSERT_TRUE(saved->setValue("tag", Value("un text destul de lung ca să nu încapă în valoare")).ok());
  ASSERT_TRUE(saved->setValue("eMail", Value("pescar@exemplu.ro")).ok());
  auto numbered = fish(2, "Știucă");
  ASSERT_TRUE(numbered->setValue("tag", Value(17)).ok());
  fish(3, "Somn");
  ASSERT_TRUE(context->save().ok());
  reopen();
  auto fetched = context->fetchObjects(FetchRequest::all("Fish").sortedBy("id"));
  ASSERT_TRUE(fetched.ok());
  ASSERT_EQ(fetched->size(), 3u);
  (void)fetched->at(1)->dictionary();  // read whole
  auto inserted = fish(4, "Lin");
  ASSERT_TRUE(inserted->setValue("email", Value("lin@exemplu.ro")).ok());
  const std::vector<Value> records{
      Value(fetched->at(0)),
      Value(fetched->at(1)),
      Value(fetched->at(2)),
      Value(inserted),
      Value::dict({{"id", Value(5)}, {"name", Value("Avat")}, {"tag", Value("scurt")}}),
      Value(std::make_shared<PlainRecord>()),
      Value(7),
      Value(),
  };
  const std::vector<std::string> keys{"tag", "nope", "name", "weight", "eMail", "name", "photo", "email", "id"};
  fm::KeyReader reader(keys);
  // By key name: a key named twice may be visited once.
  using Texts = std::map<std::string, std::string>;
  auto expectedOf = [&](const Value& record) {
    Texts out;
    for (const std::string& key : keys)
      if (record[key].isString()) out[key] = std::string(record[key].text());
    return out;
  };
  auto readOf = [&](const Value& record) {
    Texts out;
    reader.visitTexts(record, [&](std::size_t k, std::string_view text) {
      ASSERT_LT(k, keys.size());
      auto [at, added] = out.emplace(keys[k], std::string(text));
      EXPECT_TRUE(added || at->second == text) << keys[k];
    });
    return out;
  };
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < records.size(); ++i)
      EXPECT_EQ(readOf(records[i]), expectedOf(records[i])) << "record " << i << ", round " << round;
  }
  EXPECT_EQ(readOf(records[0]).size(), 3u) << "tag, name, eMail";
  // Written after it was read from its row: the reader follows.
  ASSERT_TRUE(fetched->at(0)->setValue("name", Value("Crap oglindă")).ok());
  ASSERT_TRUE(fetched->at(0)->setValue("eMail", Value()).ok());
  EXPECT_EQ(readOf(records[0]), (Texts{{"name", "Crap oglindă"}, {"tag", "un text destul de lung ca să nu încapă în valoare"}}));
  EXPECT_EQ(fetched->at(0)->valueForKey("weight"), Value(2.25));
}

namespace {

// What a key reader gives for every record and key, and which records a key table answered
// for (the others it left to the records themselves).
struct ReadThrough {
  std::vector<std::vector<Value>> values;
  std::vector<std::size_t> missed;
};

ReadThrough readThrough(const std::vector<Value>& records, const std::vector<std::string>& keys,
                        const fm::KeyColumns& columns) {
  ReadThrough out;
  out.values.assign(records.size(), std::vector<Value>(keys.size()));
  std::vector<std::size_t> visits(records.size(), 0);
  fm::KeyReader reader(keys);
  std::size_t last = records.size();
  reader.visitEach(
      records,
      [&](std::size_t i, std::size_t k, const Value& v) {
        if (i != last) {
          EXPECT_EQ(k, 0u) << "the keys of record " << i << " come together, in order";
        }
        last = i;
        out.values[i][k] = v;
        ++visits[i];
      },
      &columns);
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(visits[i], keys.size()) << "record " << i;
  columns.visitHeld(records, reader, fm::RowVisitor{[](void*, std::size_t, std::size_t, const Value&) {}, nullptr},
                    out.missed);
  return out;
}

}  // namespace

// A load's table of a few keys answers exactly what the records answer, after every write to a
// record, for records where the list still holds them; records it does not hold, records moved
// in the list and records a newer table took over are read from themselves.
TEST_F(ObjectStoreTest, KeyColumnsAnswerAsTheirRecordsAfterEveryChange) {
  const std::string longTag = "un text destul de lung ca să nu încapă în valoare";
  for (long long id = 1; id <= 4; ++id) {
    auto f = fish(id, "Pește " + std::to_string(id));
    ASSERT_TRUE(f->setValue("weight", Value(0.5 * static_cast<double>(id))).ok());
    ASSERT_TRUE(f->setValue("tag", id == 4 ? Value(7) : Value(longTag)).ok());
  }
  ASSERT_TRUE(context->save().ok());
  reopen();
  auto fetched = context->fetchObjects(FetchRequest::all("Fish").sortedBy("id"));
  ASSERT_TRUE(fetched.ok());
  ASSERT_EQ(fetched->size(), 4u);
  const std::vector<std::string> keys{"tag", "name", "weight", "nope"};
  auto columns = context->keyColumns(*fetched, {"id", "name", "weight", "tag", "nope"});
  ASSERT_TRUE(columns);

  auto inserted = fish(9, "Somn");
  // The load appended to what the list held; a record it did not load comes after.
  std::vector<Value> list{Value::dict({{"name", Value("din răspuns")}})};
  for (const auto& f : *fetched) list.emplace_back(f);
  list.emplace_back(inserted);
  auto expectSame = [&](const ReadThrough& read, const char* when) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      for (std::size_t k = 0; k < keys.size(); ++k) {
        Value expected = list[i][keys[k]];
        EXPECT_EQ(read.values[i][k].kind(), expected.kind()) << when << ": record " << i << ", " << keys[k];
        EXPECT_EQ(read.values[i][k], expected) << when << ": record " << i << ", " << keys[k];
      }
    }
  };

  ReadThrough read = readThrough(list, keys, *columns);
  expectSame(read, "after the load");
  EXPECT_EQ(read.missed, (std::vector<std::size_t>{0, 5}));

  // Writes after the load: a new value, a cleared one, a text that was shared, a number.
  ASSERT_TRUE(fetched->at(0)->setValue("name", Value("Crap")).ok());
  ASSERT_TRUE(fetched->at(1)->setValue("weight", Value()).ok());
  ASSERT_TRUE(fetched->at(2)->setValue("tag", Value("alt text, tot destul de lung pentru heap")).ok());
  ASSERT_TRUE(fetched->at(3)->setValue("tag", Value(longTag)).ok());
  ASSERT_TRUE(context->save().ok());
  read = readThrough(list, keys, *columns);
  expectSame(read, "after the writes");
  EXPECT_EQ(read.missed, (std::vector<std::size_t>{0, 5})) << "the table follows the writes itself";

  // Two records swapped in the list: each is read from itself.
  std::swap(list[2], list[3]);
  read = readThrough(list, keys, *columns);
  expectSame(read, "after the swap");
  EXPECT_EQ(read.missed, (std::vector<std::size_t>{0, 2, 3, 5}));
  std::swap(list[2], list[3]);

  // A newer table of one record: the older one stops answering for it, and still gives the
  // record's values when it changes again.
  auto newer = context->keyColumns({fetched->at(0)}, {"name"});
  ASSERT_TRUE(fetched->at(0)->setValue("name", Value("Caras")).ok());
  read = readThrough(list, keys, *columns);
  expectSame(read, "after a newer table");
  EXPECT_EQ(read.missed, (std::vector<std::size_t>{0, 1, 5}));
  ReadThrough byNewer = readThrough({Value(fetched->at(0))}, {"name"}, *newer);
  EXPECT_EQ(byNewer.values[0][0], Value("Caras"));
  EXPECT_TRUE(byNewer.missed.empty());

  // A record given twice: only its last copy follows it.
  auto twice = context->keyColumns({fetched->at(2), fetched->at(2)}, {"name"});
  ASSERT_TRUE(fetched->at(2)->setValue("name", Value("Lin")).ok());
  ReadThrough byTwice = readThrough({Value(fetched->at(2)), Value(fetched->at(2))}, {"name"}, *twice);
  EXPECT_EQ(byTwice.values[0][0], Value("Lin"));
  EXPECT_EQ(byTwice.values[1][0], Value("Lin"));
  EXPECT_EQ(byTwice.missed, (std::vector<std::size_t>{0}));

  // A key the table lacks leaves every record to the reader.
  ReadThrough other = readThrough(list, {"name", "photo"}, *columns);
  EXPECT_EQ(other.missed.size(), list.size());
  EXPECT_EQ(other.values[2][0], list[2]["name"]);
}
