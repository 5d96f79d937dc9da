// The local store's speed:
// - BM_BringLocations: loading N stored places with their attributes into the places list, beside
//   BM_PlainSelect, a bare SQLite "SELECT *" of the same rows ordered by name; the counter
//   "vs_plain_select" of BM_BringLocations is the ratio of the two, measured in the same run.
// - BM_UpdateLocationInsert / BM_UpdateLocationUpdate: updateLocation of N reply elements with one
//   save per record, into an empty store and over the same places already stored; records/s.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/codestyle/code_style.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "core/store/tk_model.h"
#include "platform/foundation/log.h"

namespace {

using fm::Value;

std::string scratchDir() {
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

double plainSelectSeconds(const std::string& path, std::size_t* rows) {
  auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM TKLocation ORDER BY name", -1, &stmt, nullptr);
  std::size_t count = 0, bytes = 0;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++count;
    for (int c = 0, cols = sqlite3_column_count(stmt); c < cols; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_TEXT:
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)) +
                   (sqlite3_column_text(stmt, c) != nullptr);
          break;
        case SQLITE_BLOB:
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)) +
                   (sqlite3_column_blob(stmt, c) != nullptr);
          break;
        case SQLITE_INTEGER:
          bytes += static_cast<std::size_t>(sqlite3_column_int64(stmt, c) & 1);
          break;
        default:
          break;
      }
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  benchmark::DoNotOptimize(bytes);
  if (rows) *rows = count;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainSelect(benchmark::State& state) {
  const std::string path = storeOf(static_cast<int>(state.range(0))) + "/TKCoreDataPrepopulatedData.sqlite";
  std::size_t rows = 0;
  for (auto _ : state) plainSelectSeconds(path, &rows);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * rows));
}

void BM_BringLocations(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string dir = storeOf(n);
  double plain = 1e9;
  for (int k = 0; k < 3; ++k)
    plain = std::min(plain, plainSelectSeconds(dir + "/TKCoreDataPrepopulatedData.sqlite", nullptr));
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    useNewStack(dir);  // a first synchronisation: a fresh context, the store already open
    tk::StoreStack::shared()->managedObjectContext();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    tk::TKCoreData::bringLocations();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (tk::TKLocationsMutableArray::locationsArray().count() != static_cast<std::size_t>(n))
    state.SkipWithError("not every place was loaded");
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  tk::StoreStack::setShared(nullptr);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  state.counters["plain_select_ms"] = plain * 1000;
  state.counters["vs_plain_select"] = total / static_cast<double>(state.iterations()) / plain;
}

void runUpdates(benchmark::State& state, bool storedBefore) {
  const int n = static_cast<int>(state.range(0));
  fm::log::setEcho(false);
  std::vector<Value> records;
  for (int id = 1; id <= n; ++id) records.push_back(tk::locationRecordFromReplyItem(replyItem(id, 1)));
  for (auto _ : state) {
    state.PauseTiming();
    tk::TKLocationsMutableArray::locationsArray().removeAll();
    std::string dir = scratchDir();
    if (storedBefore)
      std::filesystem::copy_file(storeOf(n) + "/TKCoreDataPrepopulatedData.sqlite",
                                 dir + "/TKCoreDataPrepopulatedData.sqlite");
    useNewStack(dir);
    tk::StoreStack::shared()->managedObjectContext();
    state.ResumeTiming();
    for (const Value& record : records) tk::TKCoreData::updateLocation(record);
    state.PauseTiming();
    if (tk::TKLocationsMutableArray::locationsArray().count() !=
        (storedBefore ? 0u : static_cast<std::size_t>(n)))
      state.SkipWithError("unexpected number of new places");
    tk::StoreStack::setShared(nullptr);
    std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  tk::TKLocationsMutableArray::locationsArray().removeAll();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

void BM_UpdateLocationInsert(benchmark::State& state) { runUpdates(state, false); }
void BM_UpdateLocationUpdate(benchmark::State& state) { runUpdates(state, true); }

BENCHMARK(BM_PlainSelect)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BringLocations)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateLocationInsert)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_UpdateLocationUpdate)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
