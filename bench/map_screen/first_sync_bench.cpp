// The map screen's first synchronisation, from launch to its markers: the shipped store (the
// seed's 271 places and its members) and a generated store of 100,000 places (the seed's places
// repeated across Romania under new ids, with the seed's members). The steps are the screen's
// own: on launch a context opens over the store; the load empties the places and members lists
// and runs bringLocations and bringFriends; then the first marker refresh runs at the new main
// map's camera (TKMapViewController::kStart*, 320 × 568 points) with no type or text filter, as
// at launch. Each round times ours and a reference in turn (bench/side_by_side.h).
//
// Goals:
// - BM_FirstSyncLoad: the store load within 1.5× (aim 1.2×) a bare SQLite reading of the same
//   rows of both tables, every column, in the same order (counter "times_bare"): read in row
//   order, then sorted by (name, row) and (nume, row) in memory, as the load itself does
//   (fm::bench::readAllSortedBy; SQLite's own "ORDER BY" would copy every row into its sorter, a
//   cost the load does not pay). Each side reads on a connection just opened (opening not
//   timed), so both start with an empty SQLite page cache, as at launch, and prepare their
//   statements.
// - BM_FirstSyncMarkers: the first (cold) marker refresh, every marker new and nothing read of
//   the places yet, under 50 ms at 100,000 places (counter "ours_ms"), and within 2× (the map
//   view's ratio goal) a single pass doing the least a cold refresh must: reading the
//   coordinates and zoom level of every place through fm::KeyReader from the same copy of the
//   map's keys that the refresh reads (the one the load keeps beside the places list) and
//   making the zoom and region tests (counter "times_reference"). "flat_ms" is the same tests
//   alone over the places already held in flat arrays, the reference of the steady refresh in
//   bench/maps. The seed's case is a few microseconds either way: its ratio is dominated by the
//   fixed cost of one pass (the filter snapshot, the marker list, one marker made) and is shown
//   for the record only.
// - BM_LaunchToMarkers: launch to markers in one figure (store opened, loaded, first refresh),
//   in milliseconds of the thread's processor time ("launch_ms"); no ratio.
//
// - BM_PlaceValues / BM_PlaceValuesScaling: every searchable value of every place read once
//   after the load, as a first search over all of them reads them (no value is made ahead of
//   it any more: a loaded place answers from its row); "us_per_place" at each size, and
//   "exponent", log(t300k / t100k) / log(3) from interleaved rounds, at most 1.1.
// - BM_EarlySearch: a search asked for at once after the load, on the main queue: no step over
//   100 ms at 300,000 places (counter "main_ms").
// The reference of BM_FirstSyncMarkers reads the coordinates with std::from_chars where they
// lie, no text copied. Sizes: the seed's store, 10,000, 100,000 and 300,000 places (the largest
// takes a few minutes to make; run it alone, rarely):
//
//   bench/map_screen/map_screen_bench --benchmark_filter='FirstSync|LaunchToMarkers|PlaceValues|EarlySearch'

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bare_sqlite.h"
#include "bench/side_by_side.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "map/map_screen/map_view_controller.h"
#include "map/markers/place_text_match.h"
#include "map/markers/tk_custom_location_search.h"
#include "map/markers/tk_map_marker.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/key_reader.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/maps/map_view.h"
#include "platform/maps/service.h"

namespace {

namespace fs = std::filesystem;
using fm::Value;
using fm::maps::Camera;
using tk::TKLocationsMutableArray;
using tk::TKMapViewController;
using tk::ZPTManager;
using fm::bench::columnsOf;

constexpr int kSeed = 0;  // the argument naming the shipped store

const std::string& scratch() {
  static const std::string dir = [] {
    std::string pattern = (fs::temp_directory_path() / "fm-first-sync-bench-XXXXXX").string();
    std::string made = ::mkdtemp(pattern.data());
    // Removed when the run ends.
    static struct Remover {
      std::string dir;
      ~Remover() { fs::remove_all(dir); }
    } remover{made};
    fm::heap::useSteadyHeap();  // as the application at launch
    fm::phone::setHome(made + "/home");
    fs::create_directories(made + "/home");
    fm::log::setEcho(false);
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    fm::maps::provideServiceKey("bench");
    return made;
  }();
  return dir;
}

std::string shippedStore() {
  return std::string(FISHMAP_BUNDLE_DIR) + "/" + tk::StoreStack::kStoreBaseName + ".sqlite";
}

// The seed's places, as the server sends them.
std::vector<Value> seedPlaces() {
  auto text = fm::files::readText(std::string(FISHMAP_SOURCE_DIR) + "/resources/seed/places.json");
  if (!text.ok()) return {};
  auto root = fm::json::parse(text.value());
  if (!root.ok() || !root.value()["locations"].isList()) return {};
  const fm::List& places = *root.value()["locations"].listRef();
  return std::vector<Value>(places.begin(), places.end());
}

// A folder holding the store of the case: the shipped one, or the shipped one grown to `places`
// places. Made once per case and kept for the run.
std::string documentsFor(int places) {
  static std::map<int, std::string> made;
  if (auto it = made.find(places); it != made.end()) return it->second;
  std::string dir = scratch() + "/store-" + std::to_string(places);
  fs::create_directories(dir);
  fs::copy_file(shippedStore(), dir + "/" + tk::StoreStack::kStoreBaseName + ".sqlite",
                fs::copy_options::overwrite_existing);
  if (places != kSeed) {
    std::vector<Value> seed = seedPlaces();
    auto stack = std::make_shared<tk::StoreStack>(dir, "");
    tk::StoreStack::setShared(stack);
    auto context = stack->managedObjectContext();
    int stored = static_cast<int>(context->count(fm::store::FetchRequest::all("TKLocation")).valueOr(0));
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> lat(43.7, 48.2), lon(20.3, 29.7);
    // One save for the whole fill: only the launch is measured here.
    context->perform([&] {
      for (int id = stored + 1; id <= places && !seed.empty(); ++id) {
        Value item = seed[static_cast<std::size_t>(id) % seed.size()].deepCopy();
        char la[24], lo[24];
        std::snprintf(la, sizeof la, "%.6f", lat(rng));
        std::snprintf(lo, sizeof lo, "%.6f", lon(rng));
        item.set("id", Value(id));
        item.set("name", Value(std::string(item["name"].text()) + " " + std::to_string(id)));
        item.set("gps_lat", Value(la));
        item.set("gps_long", Value(lo));
        Value record = tk::locationRecordFromReplyItem(item);
        auto place = context->insertNewObject("TKLocation");
        for (const auto& [key, value] : record.dictRef()->items()) (void)place->setValue(key, value);
      }
      (void)context->save();
    });
    tk::StoreStack::setShared(nullptr);
  }
  return made[places] = dir;
}

std::string storeFileIn(const std::string& dir) {
  return dir + "/" + tk::StoreStack::kStoreBaseName + ".sqlite";
}

// The bare reading of both tables, in the load's order, on a connection of its own opened
// before the reading (as the store's is at launch) with the store's pragmas.
class BareLoad {
 public:
  explicit BareLoad(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    placesSql_ = "SELECT \"_pk\", " + columnsOf(db_, "TKLocation") + " FROM \"TKLocation\"";
    membersSql_ = "SELECT \"_pk\", " + columnsOf(db_, "TKFriend") + " FROM \"TKFriend\"";
  }
  ~BareLoad() { sqlite3_close(db_); }
  BareLoad(const BareLoad&) = delete;
  BareLoad& operator=(const BareLoad&) = delete;

  // Places and members read: each query prepared, run and finished, as a first reading does.
  std::pair<std::size_t, std::size_t> read() {
    return {readOnce(placesSql_, "name", places_), readOnce(membersSql_, "nume", members_)};
  }

 private:
  std::size_t readOnce(const std::string& sql, const char* sortColumn, std::vector<std::int64_t>& order) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    std::size_t rows = fm::bench::readAllSortedBy(stmt, fm::bench::columnIndex(stmt, sortColumn), order);
    sqlite3_finalize(stmt);
    return rows;
  }
  sqlite3* db_ = nullptr;
  std::string placesSql_, membersSql_;
  std::vector<std::int64_t> places_, members_;
};

// A launch: the lists empty (what the previous round loaded let go), a new store stack over the
// case's folder, its context opened.
void launchOver(const std::string& documents) {
  TKLocationsMutableArray::locationsArray().removeAll();
  TKLocationsMutableArray::friendsArray().removeAll();
  tk::StoreStack::setShared(nullptr);
  tk::StoreStack::setShared(std::make_shared<tk::StoreStack>(documents, ""));
  tk::StoreStack::shared()->managedObjectContext();
}

// What the screen's load runs on its queue.
void load() {
  TKLocationsMutableArray::locationsArray().removeAll();
  TKLocationsMutableArray::friendsArray().removeAll();
  tk::TKCoreData::bringLocations();
  tk::TKCoreData::bringFriends();
}

std::shared_ptr<fm::maps::MapView> newMainMap() {
  return *fm::maps::MapView::create(
      {0, 0, 320, 568},
      Camera::at(TKMapViewController::kStartLatitude, TKMapViewController::kStartLongitude, TKMapViewController::kStartZoom));
}

void clearMarkers() {
  auto& list = ZPTManager::sharedManager().mapMarkers();
  for (const auto& p : list) static_cast<fm::maps::Marker*>(p.get())->setMap(nullptr);
  list.clear();
  tk::TKMapMarker::resetForTesting();
}

// The places as flat arrays.
struct Flat {
  std::vector<float> lat, lon;
  std::vector<int> zoom;
};

// A coordinate's decimal text read in place, as the most direct reader would: no copy, no
// locale.
float parseFloat(std::string_view text) {
  float f = 0;
  std::from_chars(text.data(), text.data() + text.size(), f);
  return f;
}

// The coordinates and zoom level of every place, read from the records (from `columns`, the copy
// of their keys kept beside the list, where it holds them).
Flat readFlat(const std::vector<Value>& records, const fm::KeyColumns* columns = nullptr) {
  Flat f;
  f.lat.reserve(records.size());
  f.lon.reserve(records.size());
  f.zoom.reserve(records.size());
  fm::KeyReader reader({"gps_lat", "gps_long", "zoom_level"});
  float la = 0, lo = 0;
  int z = 0;
  bool usable = true;
  reader.visitEach(records, [&](std::size_t, std::size_t key, const Value& v) {
    if (key == 0) usable = true;
    usable &= !v.isNothing();
    if (key == 0) la = parseFloat(v.text());
    if (key == 1) lo = parseFloat(v.text());
    if (key == 2) {
      z = static_cast<int>(v.intValue());
      if (usable) {
        f.lat.push_back(la);
        f.lon.push_back(lo);
        f.zoom.push_back(z);
      }
    }
  }, columns);
  return f;
}

// The same zoom and region tests as the refresh, over flat arrays.
std::size_t referenceCount(const Flat& f, const fm::maps::MapView& map) {
  fm::maps::VisibleRegion r = map.visibleRegion();
  const double nwLat = r.farLeft.latitude, nwLon = r.farLeft.longitude;
  const double seLat = r.nearRight.latitude, seLon = r.nearRight.longitude;
  const int z = static_cast<int>(map.camera().zoom);
  std::size_t n = 0;
  for (std::size_t i = 0; i < f.lat.size(); ++i) {
    if (f.zoom[i] > z) continue;
    const double la = f.lat[i], lo = f.lon[i];
    if (lo < nwLon || lo > seLon || la > nwLat || la < seLat) continue;
    ++n;
  }
  return n;
}

void caseName(benchmark::State& state, int places) {
  state.SetLabel(places == kSeed ? "seed store" : std::to_string(places) + " places");
}

void BM_FirstSyncLoad(benchmark::State& state) {
  const int places = static_cast<int>(state.range(0));
  caseName(state, places);
  const std::string documents = documentsFor(places);
  fm::bench::SideBySide sides;
  bool same = true;
  for (auto _ : state) {
    launchOver(documents);
    double ours = fm::bench::SideBySide::seconds(load);
    std::pair<std::size_t, std::size_t> rows;
    BareLoad bare(storeFileIn(documents));
    double reference = fm::bench::SideBySide::seconds([&] { rows = bare.read(); });
    same &= TKLocationsMutableArray::locationsArray().count() == rows.first &&
            TKLocationsMutableArray::friendsArray().count() == rows.second && rows.first > 0;
    sides.add(ours, reference);
  }
  if (!same) state.SkipWithError("the load and the bare reading disagree on the rows");
  state.counters["places"] = static_cast<double>(TKLocationsMutableArray::locationsArray().count());
  sides.report(state, "times_bare");
}

void BM_FirstSyncMarkers(benchmark::State& state) {
  const int places = static_cast<int>(state.range(0));
  caseName(state, places);
  launchOver(documentsFor(places));
  load();
  TKLocationsMutableArray::locationsType().removeAll();
  TKLocationsMutableArray::searchString().removeAll();
  auto map = newMainMap();
  const Flat flat = readFlat(TKLocationsMutableArray::locationsArray().snapshot());
  const std::size_t expected = referenceCount(flat, *map);
  fm::bench::SideBySide sides;
  std::vector<double> flatTimes;
  bool same = true;
  for (auto _ : state) {
    clearMarkers();
    double ours = fm::bench::SideBySide::seconds([&] { tk::TKMapMarker::addMarkersToMap(map, {}, {}); });
    std::size_t n = 0;
    double reference = fm::bench::SideBySide::seconds([&] {
      const tk::SharedList& list = TKLocationsMutableArray::locationsArray();
      n = referenceCount(readFlat(list.snapshot(), list.keyColumns().get()), *map);
    });
    same &= n == expected;
    flatTimes.push_back(fm::bench::SideBySide::seconds([&] { n = referenceCount(flat, *map); }));
    benchmark::DoNotOptimize(n);
    sides.add(ours, reference);
  }
  state.counters["flat_ms"] = fm::bench::SideBySide::median(flatTimes) * 1000;
  const std::size_t shown = ZPTManager::sharedManager().mapMarkers().size();
  state.counters["markers"] = static_cast<double>(shown);
  // Places at one position share a marker: the refresh may show fewer than the reference counts.
  if (!same || shown == 0 || shown > expected) state.SkipWithError("the refresh and the reference disagree on the places shown");
  clearMarkers();
  sides.report(state, "times_reference");
}

void BM_LaunchToMarkers(benchmark::State& state) {
  const int places = static_cast<int>(state.range(0));
  caseName(state, places);
  const std::string documents = documentsFor(places);
  std::vector<double> times;
  for (auto _ : state) {
    clearMarkers();
    times.push_back(fm::bench::SideBySide::seconds([&] {
      launchOver(documents);
      load();
      tk::TKMapMarker::addMarkersToMap(newMainMap(), {}, {});
    }));
  }
  state.counters["markers"] = static_cast<double>(ZPTManager::sharedManager().mapMarkers().size());
  state.counters["launch_ms"] = fm::bench::SideBySide::median(times) * 1000;
  clearMarkers();
  TKLocationsMutableArray::locationsArray().removeAll();
  TKLocationsMutableArray::friendsArray().removeAll();
  tk::StoreStack::setShared(nullptr);
}

// Every searchable value of every place read once, on a launch just made, as the first search
// over all the places reads them (a text no place holds, so that no place stops early): what a
// place's values cost after the load, now that none are made ahead.
double valuesSeconds(const std::string& documents, std::size_t& places) {
  launchOver(documents);
  load();
  const std::vector<Value> records = TKLocationsMutableArray::locationsArray().snapshot();
  places = records.size();
  fm::KeyReader reader = tk::searchableKeysReader();
  std::size_t matched = 0;
  const double seconds = fm::bench::SideBySide::seconds([&] {
    for (std::size_t i = 0; i < records.size(); ++i) {
      reader.prefetchAhead(records, i);
      matched += tk::placeMatchesText(records[i], "\x01", reader);
    }
  });
  if (matched != 0) places = 0;
  return seconds;
}

void BM_PlaceValues(benchmark::State& state) {
  const int places = static_cast<int>(state.range(0));
  caseName(state, places);
  const std::string documents = documentsFor(places);
  std::vector<double> times;
  std::size_t loaded = 0;
  for (auto _ : state) times.push_back(valuesSeconds(documents, loaded));
  const double median = fm::bench::SideBySide::median(times);
  state.counters["ours_ms"] = median * 1000;
  state.counters["us_per_place"] = loaded ? median * 1e6 / static_cast<double>(loaded) : 0;
  state.counters["places"] = static_cast<double>(loaded);
  if (loaded != static_cast<std::size_t>(places)) state.SkipWithError("not every place was loaded");
  launchOver(documents);
}

// How reading the values grows from 100,000 to 300,000 places: each round makes both in
// turn, and "exponent" is log(t300k / t100k) / log(3) of the medians (1: linear).
void BM_PlaceValuesScaling(benchmark::State& state) {
  const std::string small = documentsFor(100000), large = documentsFor(300000);
  std::vector<double> smallTimes, largeTimes;
  std::size_t smallPlaces = 0, largePlaces = 0;
  for (auto _ : state) {
    smallTimes.push_back(valuesSeconds(small, smallPlaces));
    largeTimes.push_back(valuesSeconds(large, largePlaces));
  }
  launchOver(small);
  const double a = fm::bench::SideBySide::median(smallTimes), b = fm::bench::SideBySide::median(largeTimes);
  state.counters["ms_100k"] = a * 1000;
  state.counters["ms_300k"] = b * 1000;
  state.counters["exponent"] = a > 0 && b > 0 ? std::log(b / a) / std::log(3.0) : 0;
  if (smallPlaces != 100000 || largePlaces != 300000) state.SkipWithError("not every place was loaded");
}

// A search asked for at once after the load, on the main queue: the first marker refresh, the
// search text set and the markers refreshed with it (the finder's "Caută" on the map), and the
// places list's filter for the same text, each timed by the thread's processor time (nothing
// else runs meanwhile: no queue holds the store). "main_ms" is the median over rounds of the
// longest step; the goal is 100 ms at 300,000 places.
void BM_EarlySearch(benchmark::State& state) {
  const int places = static_cast<int>(state.range(0));
  caseName(state, places);
  const std::string documents = documentsFor(places);
  std::vector<double> longest, refreshes, searches, lists;
  std::size_t shown = 0, listed = 0;
  for (auto _ : state) {
    clearMarkers();
    TKLocationsMutableArray::searchString().removeAll();
    TKLocationsMutableArray::locationsType().removeAll();
    launchOver(documents);
    load();
    auto map = newMainMap();
    double refresh = fm::bench::SideBySide::seconds([&] { tk::TKMapMarker::addMarkersToMap(map, {}, {}); });
    double search = fm::bench::SideBySide::seconds([&] {
      TKLocationsMutableArray::searchString().replaceLast(Value("lac"));
      tk::TKMapMarker::addMarkersToMap(map, {}, {});
    });
    double list = fm::bench::SideBySide::seconds([&] { listed = tk::TKCustomLocationSearch::searchLocations().count(); });
    shown = ZPTManager::sharedManager().mapMarkers().size();
    refreshes.push_back(refresh);
    searches.push_back(search);
    lists.push_back(list);
    longest.push_back(std::max({refresh, search, list}));
  }
  state.counters["main_ms"] = fm::bench::SideBySide::median(longest) * 1000;
  state.counters["refresh_ms"] = fm::bench::SideBySide::median(refreshes) * 1000;
  state.counters["search_ms"] = fm::bench::SideBySide::median(searches) * 1000;
  state.counters["list_ms"] = fm::bench::SideBySide::median(lists) * 1000;
  state.counters["markers"] = static_cast<double>(shown);
  state.counters["listed"] = static_cast<double>(listed);
  if (shown == 0 || listed == 0) state.SkipWithError("the search found nothing");
  clearMarkers();
  TKLocationsMutableArray::searchString().removeAll();
  launchOver(documents);
}

BENCHMARK(BM_FirstSyncLoad)->Arg(kSeed)->Iterations(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSyncLoad)->Arg(10000)->Iterations(11)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSyncLoad)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSyncLoad)->Arg(300000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSyncMarkers)->Arg(kSeed)->Iterations(101)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSyncMarkers)->Arg(10000)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSyncMarkers)->Arg(100000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstSyncMarkers)->Arg(300000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaunchToMarkers)->Arg(kSeed)->Iterations(21)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LaunchToMarkers)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceValues)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceValues)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceValues)->Arg(300000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceValuesScaling)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EarlySearch)->Arg(10000)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EarlySearch)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EarlySearch)->Arg(300000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
