// The local store's speed, each round timing ours and a bare SQLite reference in turn (the
// counter "times_bare" is the median ratio):
// - BM_BringLocations: loading N stored places with their attributes into the places list, by
//   name, beside the fair bare reading: a cursor over an open connection reading every column of
//   every row in row order, then sorting (name, row) in memory (fm::bench::readAllSortedBy). A
//   bare "ORDER BY name" would flatter the load: SQLite's sorter copies every column of every
//   row once more, which the load does not do.
// - BM_BringLocationsFresh: the same load and the same bare reading each in a process just
//   started (bench/store/store_load_once), so that every page either takes is faulted in fresh,
//   as at a launch; the bare side keeps every column of every row in plain structs and sorts
//   them by (name, row). Processes of both sides alternate; "times_bare" is the median ratio
//   of their processor times, "ours_mb" / "bare_mb" the median resident memory each added,
//   and "bytes_per_place" the load's beside "json_bytes_per_place", the places' reply JSON.
// - BM_ImportInsert / BM_ImportUpdate: updateLocation of N prepared place records with one save
//   per record, into an empty store and over the same places already stored, beside a bare
//   autocommit upsert loop (look the id up, then insert or update every column) over the same
//   schema and pragmas, binding the values the import stores.
//
//   bench/store/store_bench

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bare_sqlite.h"
#include "bench/side_by_side.h"
#include "core/codestyle/code_style.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "core/store/tk_model.h"
#include "platform/store/stored_object.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"

namespace {

using fm::Value;

std::string scratchDir() {
  fm::heap::useSteadyHeap();  // as the application at launch
  std::string pattern = (std::filesystem::temp_directory_path() / "fm-store-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

// A places-reply element with what a place of its type carries: the common keys, eight
// type-specific fields, and its photo, video and comment lists.
Value replyItem(int id, int version) {
  const std::string n = std::to_string(id), v = std::to_string(version);
  static const char* labels[] = {"Judet",
                                 "Localitate",
                                 "Apa",
                                 "Pesti",
                                 "Taxa",
                                 "Drum de acces",
                                 "Momeli recomandate",
                                 "Facilitati oferite",
                                 "Telefon",
                                 "Program",
                                 "Adresa",
                                 "Contact",
                                 "Web",
                                 "Nr. stele"};
  Value fields = Value::newDict();
  for (int k = 0; k < 8; ++k) fields.set(labels[(id + k) % 14], Value("Valoare " + n + " " + v));
  Value comments = Value::newList();
  for (int k = 0; k < 3; ++k)
    comments.append(Value::dict(
        {{"comment", Value("Comentariu " + n)}, {"first_name", Value("Ana")}, {"last_name", Value("Pop")}}));
  return Value::dict({
      {"id", Value(id)},
      {"name", Value("Loc " + std::to_string((id * 7919) % 100003) + " " + v)},
      {"type_name", Value("Locuri de pescuit")},
      {"pin", Value("pin_1")},
      {"gps_lat", Value("44." + n)},
      {"gps_long", Value("26." + n)},
      {"zoom", Value(id % 12)},
      {"views", Value(id * 3 + version)},
      {"informatii_generale", Value("Despre locul " + n + ": apa adanca, acces bun, multa liniste.")},
      {"informatii_specifice", fields},
      {"images",
       Value::list({Value("http://127.0.0.1/" + n + "_t.png"), Value("http://127.0.0.1/" + n + "_u.png")})},
      {"largeimages",
       Value::list({Value("http://127.0.0.1/" + n + ".png"), Value("http://127.0.0.1/" + n + "_2.png")})},
      {"movies", Value::list({Value("http://www.youtube.com/v/" + n)})},
      {"last_comments", comments},
  });
}

void useNewStack(const std::string& documents) {
  tk::StoreStack::setShared(nullptr);
  tk::StoreStack::setShared(std::make_shared<tk::StoreStack>(documents, ""));
}

// A store of n places, made once per size and kept for the run.
std::string storeOf(int n) {
  // Removed when the run ends.
  static struct Stores : std::map<int, std::string> {
    ~Stores() {
      for (const auto& [size, dir] : *this) std::filesystem::remove_all(dir);
    }
  } made;
  auto it = made.find(n);
  if (it != made.end()) return it->second;
  fm::log::setEcho(false);
  std::string dir = scratchDir();
  auto stack = std::make_shared<tk::StoreStack>(dir, "");
  auto context = stack->managedObjectContext();
  tk::StoreStack::setShared(stack);
  // One save for the whole fill: only the loading is measured here.
  context->perform([&] {
    for (int id = 1; id <= n; ++id) {
      auto place = context->insertNewObject("TKLocation");
      Value record = tk::locationRecordFromReplyItem(replyItem(id, 0));
      for (const auto& [key, value] : record.dictRef()->items()) {
        if (key != "informatii_specifice") {
          (void)place->setValue(key, value);
          continue;
        }
        for (const auto& [label, field] : value.dictRef()->items())
          (void)place->setValue(tk::camelCasification(label), field);
      }
    }
    (void)context->save();
  });
  tk::StoreStack::setShared(nullptr);
  made[n] = dir;
  return dir;
}

std::string storeFile(const std::string& dir) {
  return dir + "/" + tk::StoreStack::kStoreBaseName + ".sqlite";
}

// The columns of the places' table, in the order the store reads them.
std::string placeColumns(sqlite3* db) { return fm::bench::columnsOf(db, "TKLocation"); }

using fm::bench::openBare;

using fm::bench::readAll;

// The rows of the places' table in the order of the list.
std::vector<std::int64_t> rowsOfList() {
  std::vector<std::int64_t> rows;
  for (const Value& place : tk::TKLocationsMutableArray::locationsArray().snapshot()) {
    auto stored = std::dynamic_pointer_cast<fm::store::StoredObject>(place.objectRef());
    rows.push_back(stored ? stored->objectID().row : 0);
  }
  return rows;
}

void BM_BringLocations(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string dir = storeOf(n);
  sqlite3* db = openBare(storeFile(dir));
  const std::string sql = "SELECT \"_pk\", " + placeColumns(db) + " FROM \"TKLocation\"";
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  const int nameColumn = fm::bench::columnIndex(stmt, "name");
  std::vector<std::int64_t> order;
  fm::bench::readAllSortedBy(stmt, nameColumn, order);
  fm::bench::SideBySide sides;
  bool complete = true;
  for (auto _ : state) {
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    useNewStack(dir);  // a first synchronisation: a fresh context, the store already open
    tk::StoreStack::shared()->managedObjectContext();
    double ours = fm::bench::SideBySide::seconds([] { tk::TKCoreData::bringLocations(); });
    std::size_t rows = 0;
    double bare = fm::bench::SideBySide::seconds([&] { rows = fm::bench::readAllSortedBy(stmt, nameColumn, order); });
    complete &= tk::TKLocationsMutableArray::locationsArray().count() == static_cast<std::size_t>(n) &&
                rows == static_cast<std::size_t>(n);
    sides.add(ours, bare);
  }
  if (!complete) state.SkipWithError("not every place was loaded");
  if (complete && rowsOfList() != order) state.SkipWithError("the load and the reference disagree on the order");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  tk::StoreStack::setShared(nullptr);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  sides.report(state, "times_bare");
}

// One run of store_load_once: processor seconds, resident bytes added, places read.
struct FreshLoad {
  double seconds = 0;
  double bytes = 0;
  std::size_t places = 0;
};

FreshLoad loadInFreshProcess(const char* mode, const std::string& dir) {
  FreshLoad out;
  const std::string command = std::string("'") + STORE_LOAD_ONCE + "' " + mode + " '" + dir + "'";
  FILE* child = ::popen(command.c_str(), "r");
  if (!child) return out;
  long bytes = 0;
  if (std::fscanf(child, "%lf %ld %zu", &out.seconds, &bytes, &out.places) != 3) out = FreshLoad{};
  out.bytes = static_cast<double>(bytes);
  if (::pclose(child) != 0) out = FreshLoad{};
  return out;
}

void BM_BringLocationsFresh(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string dir = storeOf(n);
  fm::bench::SideBySide sides;
  std::vector<double> ourBytes, bareBytes;
  bool complete = true;
  bool oursFirst = true;
  for (auto _ : state) {
    FreshLoad ours, bare;
    if (oursFirst) {
      ours = loadInFreshProcess("ours", dir);
      bare = loadInFreshProcess("bare", dir);
    } else {
      bare = loadInFreshProcess("bare", dir);
      ours = loadInFreshProcess("ours", dir);
    }
    oursFirst = !oursFirst;
    complete &= ours.places == static_cast<std::size_t>(n) && bare.places == static_cast<std::size_t>(n);
    sides.add(ours.seconds, bare.seconds);
    ourBytes.push_back(ours.bytes);
    bareBytes.push_back(bare.bytes);
  }
  if (!complete) state.SkipWithError("a fresh process did not read every place");
  double json = 0;
  constexpr int kSampled = 1000;
  for (int id = 1; id <= kSampled; ++id) json += static_cast<double>(fm::json::write(replyItem(id, 0)).size());
  const double ourMedian = fm::bench::SideBySide::median(ourBytes);
  state.counters["ours_mb"] = ourMedian / (1 << 20);
  state.counters["bare_mb"] = fm::bench::SideBySide::median(bareBytes) / (1 << 20);
  state.counters["bytes_per_place"] = ourMedian / n;
  state.counters["json_bytes_per_place"] = json / kSampled;
  sides.report(state, "times_bare");
}

const fm::bench::StoredPlaces& storedRowsOf(const std::vector<Value>& records) {
  static std::map<std::size_t, fm::bench::StoredPlaces> made;
  auto it = made.find(records.size());
  if (it != made.end()) return it->second;
  std::string dir = scratchDir();
  useNewStack(dir);
  tk::StoreStack::shared()->managedObjectContext();
  for (const Value& record : records) tk::TKCoreData::updateLocation(record);
  tk::StoreStack::setShared(nullptr);
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  sqlite3* db = openBare(storeFile(dir));
  fm::bench::StoredPlaces out = fm::bench::readStoredPlaces(db);
  sqlite3_close(db);
  std::filesystem::remove_all(dir);
  return made[records.size()] = std::move(out);
}

void runImport(benchmark::State& state, bool storedBefore) {
  const int n = static_cast<int>(state.range(0));
  fm::log::setEcho(false);
  std::vector<Value> records;
  for (int id = 1; id <= n; ++id) records.push_back(tk::locationRecordFromReplyItem(replyItem(id, 1)));
  const fm::bench::StoredPlaces& rows = storedRowsOf(records);
  fm::bench::SideBySide sides;
  bool right = rows.ids.size() == records.size();
  for (auto _ : state) {
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    std::string ourDir = scratchDir(), bareDir = scratchDir();
    for (const std::string& dir : {ourDir, bareDir}) {
      if (storedBefore) {
        std::filesystem::copy_file(storeFile(storeOf(n)), storeFile(dir));
      } else {
        useNewStack(dir);  // the same empty schema for both
        tk::StoreStack::shared()->managedObjectContext();
        tk::StoreStack::setShared(nullptr);
      }
    }
    useNewStack(ourDir);
    tk::StoreStack::shared()->managedObjectContext();
    double ours = fm::bench::SideBySide::seconds([&] {
      for (const Value& record : records) tk::TKCoreData::updateLocation(record);
    });
    tk::StoreStack::setShared(nullptr);
    double bare = 0;
    {
      fm::bench::BareUpsert bareImport(storeFile(bareDir), rows.columns, rows.columnCount);
      bare = fm::bench::SideBySide::seconds([&] {
        for (std::size_t i = 0; i < rows.ids.size(); ++i) right &= bareImport.upsert(rows.ids[i], rows.values[i], rows.types[i]);
      });
    }
    sides.add(ours, bare);
    right &= tk::TKLocationsMutableArray::locationsArray().count() == (storedBefore ? 0u : static_cast<std::size_t>(n));
    std::filesystem::remove_all(ourDir);
    std::filesystem::remove_all(bareDir);
  }
  if (!right) state.SkipWithError("unexpected number of new places, or a bare statement failed");
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  sides.report(state, "times_bare");
}

void BM_ImportInsert(benchmark::State& state) { runImport(state, false); }
void BM_ImportUpdate(benchmark::State& state) { runImport(state, true); }

BENCHMARK(BM_BringLocations)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(11)->UseRealTime();
BENCHMARK(BM_BringLocations)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_BringLocationsFresh)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_BringLocationsFresh)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_ImportInsert)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();
BENCHMARK(BM_ImportUpdate)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace
