// The marker refresh over many places spread across Romania, at three zooms, the first time
// (every marker new, nothing read of the places yet) and steadily (after a small pan, the pan
// itself not timed), with a type filter and without and with a text search, over reply
// dictionaries and over stored records loaded by bringLocations. Each round times ours and a
// reference loop that makes the same zoom, region, type and text tests over the same places held
// as flat arrays (texts lowered once, ahead), in turn; "times_reference" is the median ratio.
//
//   bench/maps/maps_bench

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/side_by_side.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "map/markers/place_text_match.h"
#include "map/markers/tk_location_info.h"
#include "map/markers/tk_map_marker.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/heap.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/maps/map_view.h"
#include "platform/maps/service.h"

namespace {

using fm::Value;
using fm::maps::Camera;
using tk::TKLocationsMutableArray;
using tk::ZPTManager;

constexpr const char* kTypes[] = {"Locuri de pescuit", "Magazine de pescuit", "Restaurante", "Evenimente"};
constexpr const char* kWords[] = {"Balta", "Lacul", "Iazul",  "Crapul", "Știuca", "Dunărea",
                                  "Mureș", "Olt",   "Roșu",   "Verde",  "Mare",   "Mic",
                                  "Nou",   "Vechi", "Sfântu", "Pădurea"};
constexpr const char* kText = "lac";
// Keys each place holds text for (the others stay absent, as on most places).
constexpr const char* kFilledKeys[] = {"name",  "informatii_generale", "type_name", "localitate", "judet",
                                       "adresa"};

// The places as flat arrays, for the reference loop.
struct Flat {
  std::vector<float> lat, lon;
  std::vector<int> zoom;
  std::vector<int> type;
  std::vector<std::vector<std::string>> lowered;  // per place, in key order, lowered for search
};

// The type filter every round uses: three of the four types.
constexpr int kAllowedTypes = 3;

struct World {
  std::size_t count = 0;
  bool stored = false;
  Flat flat;
  std::shared_ptr<fm::maps::MapView> map;
};

std::string benchHome() {
  static const std::string home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fishmap-maps-bench-XXXXXX").string();
    std::string made = ::mkdtemp(pattern.data());
    // Removed when the run ends.
    static struct Remover {
      std::string dir;
      ~Remover() { std::filesystem::remove_all(dir); }
    } remover{made};
    return made;
  }();
  return home;
}

// Loads the places into a store of their own and back through bringLocations, so the places
// list holds stored records as after a start.
void loadStored(const std::vector<Value>& records) {
  std::string dir = benchHome() + "/store-" + std::to_string(records.size());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  tk::StoreStack::setShared(nullptr);
  auto stack = std::make_shared<tk::StoreStack>(dir, "");
  tk::StoreStack::setShared(stack);
  auto context = stack->managedObjectContext();
  context->perform([&] {
    for (const Value& record : records) {
      auto place = context->insertNewObject("TKLocation");
      for (const auto& [key, value] : record.dictRef()->items()) (void)place->setValue(key, value);
    }
    (void)context->save();
  });
  tk::TKCoreData::bringLocations();
}

World& world(std::size_t count, bool stored) {
  static World w;
  if (w.count == count && w.stored == stored) return w;
  static bool once = [] {
    fm::heap::useSteadyHeap();  // as the application at launch
    auto home = benchHome() + "/home";
    std::filesystem::create_directories(home);
    fm::phone::setHome(home);
    fm::log::setEcho(false);
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);
    fm::maps::provideServiceKey("bench");
    return true;
  }();
  (void)once;
  w = World{};
  w.count = count;
  w.stored = stored;
  auto& places = TKLocationsMutableArray::locationsArray();
  places.removeAll();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> lat(43.7, 48.2), lon(20.3, 29.7);
  std::uniform_int_distribution<int> zoom(5, 13), word(0, 15), type(0, 3);
  std::vector<Value> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char la[24], lo[24];
    std::snprintf(la, sizeof la, "%.6f", lat(rng));
    std::snprintf(lo, sizeof lo, "%.6f", lon(rng));
    int t = type(rng);
    std::vector<std::string> texts{std::string(kWords[word(rng)]) + " " + kWords[word(rng)],
                                   std::string("Pescuit la ") + kWords[word(rng)],
                                   kTypes[t],
                                   kWords[word(rng)],
                                   "Județul " + std::string(kWords[word(rng)]),
                                   std::string("Strada ") + kWords[word(rng)]};
    Value v = Value::dict({{"id", Value(static_cast<long long>(i + 1))},
                           {"gps_lat", Value(la)},
                           {"gps_long", Value(lo)},
                           {"zoom_level", Value(zoom(rng))},
                           {"pin", Value("pin_1")}});
    for (std::size_t k = 0; k < texts.size(); ++k) v.set(kFilledKeys[k], Value(texts[k]));
    records.push_back(v);
    w.flat.lat.push_back(static_cast<float>(std::atof(la)));
    w.flat.lon.push_back(static_cast<float>(std::atof(lo)));
    w.flat.zoom.push_back(static_cast<int>(v["zoom_level"].intValue()));
    w.flat.type.push_back(t);
    // In the order of the searchable keys, as the map reads them.
    std::vector<std::string> ordered;
    for (const auto& key : tk::TKLocationInfo::keyNames()) {
      Value x = v[key];
      if (x.isString()) ordered.push_back(tk::lowerForSearch(x.text()));
    }
    w.flat.lowered.push_back(std::move(ordered));
  }
  if (stored) {
    loadStored(records);
  } else {
    places.append(records);
  }
  auto& types = TKLocationsMutableArray::locationsType();
  types.removeAll();
  for (int t = 0; t < kAllowedTypes; ++t) types.append(Value(kTypes[t]));
  w.map = *fm::maps::MapView::create({0, 0, 320, 568}, Camera::at(45.9, 24.9, 7));
  return w;
}

void clearMarkers(World& w) {
  auto& list = ZPTManager::sharedManager().mapMarkers();
  for (const auto& p : list) static_cast<fm::maps::Marker*>(p.get())->setMap(nullptr);
  list.clear();
  tk::TKMapMarker::resetForTesting();
}

void setSearch(bool text) {
  auto& s = TKLocationsMutableArray::searchString();
  s.removeAll();
  if (text) s.append(Value(kText));
}

void refresh(World& w) { tk::TKMapMarker::addMarkersToMap(w.map, {}, {}); }

// The reference: the same tests over flat arrays, the texts and the search text lowered ahead.
std::size_t referenceCount(const World& w, const Camera& camera, bool text) {
  fm::maps::VisibleRegion r = fm::maps::Projection(camera, {320, 568}).visibleRegion();
  const double nwLat = r.farLeft.latitude, nwLon = r.farLeft.longitude;
  const double seLat = r.nearRight.latitude, seLon = r.nearRight.longitude;
  const int z = static_cast<int>(camera.zoom);
  std::string needle = text ? tk::lowerForSearch(kText) : "";
  const auto& f = w.flat;
  std::size_t n = 0;
  for (std::size_t i = 0; i < f.lat.size(); ++i) {
    if (f.zoom[i] > z) continue;
    const double la = f.lat[i], lo = f.lon[i];
    if (lo < nwLon || lo > seLon || la > nwLat || la < seLat) continue;
    if (f.type[i] >= kAllowedTypes) continue;
    if (!needle.empty()) {
      bool found = false;
      for (const auto& s : f.lowered[i]) {
        if (s.find(needle) != std::string::npos) {
          found = true;
          break;
        }
      }
      if (!found) continue;
    }
    ++n;
  }
  return n;
}

void args(benchmark::internal::Benchmark* b) {
  for (int count : {10000, 100000}) {
    for (int zoom : {7, 10, 13}) {
      for (int text : {0, 1}) {
        for (int stored : {0, 1}) b->Args({count, zoom, text, stored});
      }
    }
  }
  b->ArgNames({"places", "zoom", "text", "stored"});
  b->Unit(benchmark::kMicrosecond);
}

World& worldFor(benchmark::State& state) {
  return world(static_cast<std::size_t>(state.range(0)), state.range(3) != 0);
}

// Every marker new, nothing read of the places yet (as at the first refresh after a start).
void BM_FirstRefresh(benchmark::State& state) {
  World& w = worldFor(state);
  bool text = state.range(2) != 0;
  setSearch(text);
  Camera camera = Camera::at(45.9, 24.9, static_cast<float>(state.range(1)));
  w.map->setCamera(camera);
  fm::bench::SideBySide sides;
  std::size_t expected = referenceCount(w, camera, text);
  for (auto _ : state) {
    clearMarkers(w);
    double ours = fm::bench::SideBySide::seconds([&] { refresh(w); });
    std::size_t n = 0;
    double reference = fm::bench::SideBySide::seconds([&] { n = referenceCount(w, camera, text); });
    benchmark::DoNotOptimize(n);
    sides.add(ours, reference);
  }
  state.counters["markers"] = static_cast<double>(ZPTManager::sharedManager().mapMarkers().size());
  if (ZPTManager::sharedManager().mapMarkers().size() != expected)
    state.SkipWithError("the refresh and the reference disagree on the visible places");
  sides.report(state, "times_reference");
}

// After a small pan one way or back; only the refresh is timed.
void BM_SteadyRefresh(benchmark::State& state) {
  World& w = worldFor(state);
  bool text = state.range(2) != 0;
  setSearch(text);
  clearMarkers(w);
  w.map->setCamera(Camera::at(45.9, 24.9, static_cast<float>(state.range(1))));
  refresh(w);
  bool there = false;
  std::size_t checked = 0;
  fm::bench::SideBySide sides;
  for (auto _ : state) {
    w.map->pan(there ? -8 : 8, there ? -5 : 5);
    there = !there;
    std::size_t visibleBefore = ZPTManager::sharedManager().mapMarkers().size();
    std::size_t added = w.map->markersAdded(), removed = w.map->markersRemoved();
    double ours = fm::bench::SideBySide::seconds([&] { refresh(w); });
    std::size_t visibleAfter = 0;
    Camera camera = w.map->camera();
    double reference = fm::bench::SideBySide::seconds([&] { visibleAfter = referenceCount(w, camera, text); });
    sides.add(ours, reference);
    // The map's work equals the change of the visible set (checked on the first rounds only).
    if (checked < 4) {
      ++checked;
      std::size_t came = w.map->markersAdded() - added, went = w.map->markersRemoved() - removed;
      if (visibleBefore + came - went != visibleAfter ||
          ZPTManager::sharedManager().mapMarkers().size() != visibleAfter) {
        state.SkipWithError("markers added or removed beyond the places that entered or left the view");
      }
    }
  }
  state.counters["markers"] = static_cast<double>(ZPTManager::sharedManager().mapMarkers().size());
  sides.report(state, "times_reference");
}

BENCHMARK(BM_FirstRefresh)->Apply(args);
BENCHMARK(BM_SteadyRefresh)->Apply(args);

}  // namespace
