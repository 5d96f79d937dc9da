#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "core/state/codes.h"
#include "map/markers/tk_location_info.h"
#include "platform/foundation/text.h"
#include "tests/maps/markers_fixture.h"

namespace markers_test {
namespace {

const char* const kTypes[] = {"Locuri de pescuit", "Restaurante", "Evenimente", "Inchiriere barci"};
const char* const kWords[] = {"Lacul", "Roșu", "baltă", "CRAP", "știucă", "Dunăre", "lac", "Sfânta"};
const char* const kSearches[] = {"", "lac", "LAC", "roșu", "ROȘU", "crap", "ă", "zzz", "u"};

// An independent reading of what the markers must show, straight from the records.
struct Oracle {
  int zoom;
  fm::maps::VisibleRegion region;
  std::vector<std::string> types;
  std::string text;  // lowered

  static bool coordinate(const Value& v, float& out) {
    if (v.isNothing()) return false;
    out = static_cast<float>(std::strtod(std::string(v.text()).c_str(), nullptr));
    return true;
  }
  bool inRegion(float lat, float lon) const {
    return lon >= region.farLeft.longitude && lon <= region.nearRight.longitude &&
           lat <= region.farLeft.latitude && lat >= region.nearRight.latitude;
  }
  bool passesFilters(const Value& record) const {
    if (!types.empty() && std::find(types.begin(), types.end(), record["type_name"].text()) == types.end())
      return false;
    if (text.empty()) return true;
    for (const auto& key : tk::TKLocationInfo::keyNames()) {
      Value v = record[key];
      if (v.isString() && fm::text::lower(v.text()).find(text) != std::string::npos) return true;
    }
    return false;
  }
  bool qualifies(const Value& record, float lat, float lon) const {
    return record["zoom_level"].intValue() <= zoom && inRegion(lat, lon) && passesFilters(record);
  }
};

class MarkerInvariants : public MarkersTest {
 protected:
  std::mt19937 rng{20261214};

  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double uniformReal(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

  Value randomPlace(long long id) {
    // A coarse grid, so that places often share a position.
    char lat[32], lon[32];
    std::snprintf(lat, sizeof lat, "%.2f", 44.0 + uniform(0, 150) * 0.02);
    std::snprintf(lon, sizeof lon, "%.2f", 23.0 + uniform(0, 200) * 0.02);
    std::string name = std::string(kWords[uniform(0, 7)]) + " " + kWords[uniform(0, 7)];
    Value zoom = uniform(0, 20) == 0 ? Value() : Value(uniform(5, 14));
    Value v = place(id, lat, lon, zoom, kTypes[uniform(0, 3)], {{"name", Value(name)}});
    if (uniform(0, 4) == 0) v.set("localitate", Value(kWords[uniform(0, 7)]));
    if (uniform(0, 15) == 0) v.set("name", Value::null());
    return v;
  }

  Oracle oracle() const {
    Oracle o;
    o.zoom = static_cast<int>(map->camera().zoom);
    o.region = map->visibleRegion();
    for (const auto& t : TKLocationsMutableArray::locationsType().snapshot()) o.types.push_back(std::string(t.text()));
    o.text = fm::text::lower(TKLocationsMutableArray::searchString().last().text());
    return o;
  }
};

TEST_F(MarkerInvariants, HoldAfterEveryRefreshOfARandomSession) {
  long long nextId = 1;
  for (int i = 0; i < 400; ++i) places().append(randomPlace(nextId++));

  std::vector<MarkerRef> previous;
  for (int step = 0; step < 250; ++step) {
    switch (uniform(0, 6)) {
      case 0:
      case 1:
      case 2:
        map->setCamera(
            Camera::at(uniformReal(44, 47), uniformReal(23, 27), static_cast<float>(uniformReal(5, 14))));
        break;
      case 3: {
        TKLocationsMutableArray::locationsType().removeAll();
        int n = uniform(0, 2);
        for (int k = 0; k < n; ++k)
          TKLocationsMutableArray::locationsType().append(Value(kTypes[uniform(0, 3)]));
        break;
      }
      case 4:
        search(kSearches[uniform(0, 8)]);
        break;
      case 5:
        for (int k = uniform(1, 20); k > 0; --k) places().append(randomPlace(nextId++));
        break;
      case 6:
        map->pan(uniformReal(-200, 200), uniformReal(-300, 300));
        break;
    }

    // What the previous markers should do, judged before the refresh.
    Oracle o = oracle();
    std::set<const fm::maps::Marker*> mustStay;
    for (const auto& m : previous) {
      if (o.qualifies(m->userData(), static_cast<float>(m->position().latitude),
                      static_cast<float>(m->position().longitude))) {
        mustStay.insert(m.get());
      }
    }

    std::size_t addedBefore = map->markersAdded(), removedBefore = map->markersRemoved();
    refresh();
    auto now = markers();
    SCOPED_TRACE("step " + std::to_string(step));

    // The map's markers and the list are the same markers in the same order.
    ASSERT_EQ(map->markers(), now);
    std::set<std::pair<float, float>> positions;
    std::set<const fm::maps::Marker*> present;
    for (const auto& m : now) {
      auto lat = static_cast<float>(m->position().latitude),
           lon = static_cast<float>(m->position().longitude);
      EXPECT_TRUE(positions.insert({lat, lon}).second) << "two markers at " << lat << "," << lon;
      EXPECT_TRUE(o.qualifies(m->userData(), lat, lon))
          << "marker of place " << m->userData()["id"].intValue();
      present.insert(m.get());
    }
    for (const auto* m : mustStay)
      EXPECT_TRUE(present.count(m)) << "a marker that kept qualifying was dropped";
    // Every place that qualifies has its position covered.
    for (const auto& record : places().snapshot()) {
      float lat = 0, lon = 0;
      if (!Oracle::coordinate(record["gps_lat"], lat) || !Oracle::coordinate(record["gps_long"], lon))
        continue;
      if (record["zoom_level"].isNothing() || !o.qualifies(record, lat, lon)) continue;
      EXPECT_TRUE(positions.count({lat, lon})) << "place " << record["id"].intValue() << " has no marker";
    }
    // The map did only the work of the change: adds for markers that came, removals for those that went.
    std::size_t came = 0;
    std::set<const fm::maps::Marker*> before;
    for (const auto& m : previous) before.insert(m.get());
    for (const auto& m : now) came += before.count(m.get()) ? 0 : 1;
    EXPECT_EQ(map->markersAdded() - addedBefore, came);
    EXPECT_EQ(map->markersRemoved() - removedBefore, previous.size() + came - now.size());
    previous = now;
  }
}

// A stored place: an import changes it in place and then moves the places' date on.
class StoredPlace : public fm::Object {
 public:
  explicit StoredPlace(Value dict) : dict_(std::move(dict)) {}
  Value valueForKey(std::string_view key) const override { return dict_.valueForKey(key); }
  std::vector<std::string> keys() const override { return dict_.dictRef()->keys(); }
  void set(const std::string& key, Value v) { dict_.set(key, std::move(v)); }

 private:
  Value dict_;
};

// The refresh step by step, reading every record afresh each time: what the kept state must
// agree with, marker for marker and in the same order.
struct PlainRefresh {
  struct Shown {
    Value record;
    float lat, lon;
  };
  std::vector<Shown> shown;

  static bool coordinate(const Value& v, float& out) {
    if (!v.isString()) return false;
    out = static_cast<float>(std::strtod(std::string(v.text()).c_str(), nullptr));
    return true;
  }

  void run(const Oracle& o, const std::vector<Value>& list) {
    auto passes = [&](const Value& r) { return o.passesFilters(r); };
    auto inRegion = [&](float lat, float lon) { return o.inRegion(lat, lon); };
    std::vector<Shown> kept;
    for (const auto& m : shown) {
      if (m.record["zoom_level"].intValue() > o.zoom || !inRegion(m.lat, m.lon) || !passes(m.record))
        continue;
      kept.push_back(m);
    }
    shown = kept;
    for (const auto& r : list) {
      float lat = 0, lon = 0;
      if (r["zoom_level"].isNothing() || !coordinate(r["gps_lat"], lat) || !coordinate(r["gps_long"], lon))
        continue;
      if (r["zoom_level"].intValue() > o.zoom || !inRegion(lat, lon)) continue;
      bool taken = std::any_of(shown.begin(), shown.end(),
                               [&](const Shown& m) { return m.lat == lat && m.lon == lon; });
      if (taken || !passes(r)) continue;
      shown.push_back({r, lat, lon});
    }
  }
};

// The markers against a plain refresh's, marker for marker and in the same order.
void expectSameMarkers(const std::vector<MarkerRef>& now, const PlainRefresh& plain) {
  ASSERT_EQ(now.size(), plain.shown.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_EQ(now[i]->userData(), plain.shown[i].record) << i;
    EXPECT_EQ(static_cast<float>(now[i]->position().latitude), plain.shown[i].lat) << i;
    EXPECT_EQ(static_cast<float>(now[i]->position().longitude), plain.shown[i].lon) << i;
  }
}

TEST_F(MarkerInvariants, AgreeWithAPlainRefreshThroughReloadsAndImports) {
  long long nextId = 1;
  std::vector<std::shared_ptr<StoredPlace>> stored;
  auto addStored = [&] {
    stored.push_back(std::make_shared<StoredPlace>(randomPlace(nextId++)));
    return Value(std::static_pointer_cast<fm::Object>(stored.back()));
  };
  for (int i = 0; i < 300; ++i) places().append(addStored());
  for (int i = 0; i < 100; ++i) places().append(randomPlace(nextId++));
  map->setCamera(Camera::at(45.5, 25, 8));

  PlainRefresh plain;
  double date = 1000;
  for (int step = 0; step < 300; ++step) {
    switch (uniform(0, 7)) {
      case 0:
      case 1:
        map->setCamera(
            Camera::at(uniformReal(44, 47), uniformReal(23, 27), static_cast<float>(uniformReal(6, 13))));
        break;
      case 2: {
        TKLocationsMutableArray::locationsType().removeAll();
        for (int k = uniform(0, 2); k > 0; --k)
          TKLocationsMutableArray::locationsType().append(Value(kTypes[uniform(0, 3)]));
        break;
      }
      case 3:
        search(kSearches[uniform(0, 8)]);
        break;
      case 4: {
        // An import: stored places change in place (position, zoom, type, name), a few new
        // places arrive as dictionaries, and the places' date moves on.
        for (int k = uniform(1, 15); k > 0; --k) {
          auto& p = stored[static_cast<std::size_t>(uniform(0, static_cast<int>(stored.size()) - 1))];
          Value fresh = randomPlace(0);
          for (const char* key : {"gps_lat", "gps_long", "zoom_level", "type_name", "name"}) {
            if (uniform(0, 1)) p->set(key, fresh[key]);
          }
        }
        for (int k = uniform(0, 5); k > 0; --k) places().append(randomPlace(nextId++));
        zpt().changeUpdateDateFor(tk::UpdateKind::Places, fm::Date{date += 1});
        break;
      }
      case 5: {
        // A load from the store: the list emptied and filled again, in another order, with the
        // stored places only.
        std::vector<Value> again;
        for (const auto& p : stored) again.push_back(Value(std::static_pointer_cast<fm::Object>(p)));
        std::shuffle(again.begin(), again.end(), rng);
        places().removeAll();
        places().append(again);
        break;
      }
      case 6:
        for (int k = uniform(1, 10); k > 0; --k) places().append(addStored());
        break;
      case 7:
        map->pan(uniformReal(-200, 200), uniformReal(-300, 300));
        break;
    }
    SCOPED_TRACE("step " + std::to_string(step));
    plain.run(oracle(), places().snapshot());
    refresh();
    ASSERT_NO_FATAL_FAILURE(expectSameMarkers(markers(), plain));
  }
}

// Runs of small pans, where a refresh looks only at what entered or left the view, under every
// kind of filter, and with the other changes a pan may follow: each refresh must agree with a
// plain one marker for marker, and keep every marker that still qualifies.
TEST_F(MarkerInvariants, PansAgreeWithAPlainRefreshUnderEveryFilter) {
  long long nextId = 1;
  for (int i = 0; i < 700; ++i) places().append(randomPlace(nextId++));

  struct Setting {
    const char* name;
    float zoom;
    std::vector<const char*> types;
    const char* text;
  } settings[] = {
      {"no filter", 7, {}, ""},
      {"two types", 8, {kTypes[0], kTypes[2]}, ""},
      {"text", 10, {}, "lac"},
      {"a type and text", 12, {kTypes[1]}, "u"},
      {"a zoom between levels", 9.7f, {kTypes[0], kTypes[1], kTypes[3]}, ""},
  };
  struct Step {
    double dx, dy;
    enum { Pan, ZoomIn, ZoomOut, NewPlaces, MarkerTakenAway, SameTypesAgain } what = Pan;
  } steps[] = {{8, 5},
               {-8, -5},
               {8, 5},
               {30, 0},
               {0, -40},
               {-3, 7},
               {0, 0},
               {-1, -1},
               {160, -284},
               {400, 700},
               {-400, -700},
               {0, 0, Step::ZoomIn},
               {12, 9},
               {-12, 9},
               {0, 0, Step::ZoomOut},
               {5, -5},
               {0, 0, Step::NewPlaces},
               {7, 7},
               {0, 0, Step::MarkerTakenAway},
               {-7, 3},
               {0, 0, Step::SameTypesAgain},
               {2, 2},
               {-90, 0},
               {90, 0}};

  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.name);
    tk::TKMapMarker::resetForTesting();
    for (const auto& m : markers()) m->setMap(nullptr);
    zpt().mapMarkers().clear();
    TKLocationsMutableArray::locationsType().removeAll();
    for (const char* t : setting.types) TKLocationsMutableArray::locationsType().append(Value(t));
    search(setting.text);
    map->setCamera(Camera::at(45.6, 25.0, setting.zoom));

    PlainRefresh plain;
    for (int round = 0; round < 3; ++round) {
      for (std::size_t k = 0; k < std::size(steps); ++k) {
        const Step& step = steps[k];
        SCOPED_TRACE("round " + std::to_string(round) + ", step " + std::to_string(k));
        switch (step.what) {
          case Step::Pan:
            map->pan(step.dx, step.dy);
            break;
          case Step::ZoomIn:
          case Step::ZoomOut: {
            Camera c = map->camera();
            c.zoom += step.what == Step::ZoomIn ? 1.0f : -1.0f;
            map->setCamera(c);
            break;
          }
          case Step::NewPlaces:
            for (int n = 0; n < 12; ++n) places().append(randomPlace(nextId++));
            break;
          case Step::MarkerTakenAway:
            // Someone else takes a marker off the list: the next refresh reads the list anew.
            if (!zpt().mapMarkers().empty()) {
              static_cast<fm::maps::Marker*>(zpt().mapMarkers().front().get())->setMap(nullptr);
              zpt().mapMarkers().erase(zpt().mapMarkers().begin());
              plain.shown.erase(plain.shown.begin());
            }
            break;
          case Step::SameTypesAgain: {
            // The type list changes and comes back as it was.
            auto& types = TKLocationsMutableArray::locationsType();
            std::vector<Value> same = types.snapshot();
            types.removeAll();
            types.append(same);
            break;
          }
        }
        Oracle o = oracle();
        std::set<const fm::maps::Marker*> mustStay;
        for (const auto& m : markers()) {
          if (o.qualifies(m->userData(), static_cast<float>(m->position().latitude),
                          static_cast<float>(m->position().longitude))) {
            mustStay.insert(m.get());
          }
        }
        plain.run(o, places().snapshot());
        refresh();
        auto now = markers();
        ASSERT_NO_FATAL_FAILURE(expectSameMarkers(now, plain));
        std::set<const fm::maps::Marker*> present;
        for (const auto& m : now) present.insert(m.get());
        for (const auto* m : mustStay)
          EXPECT_TRUE(present.count(m)) << "a marker that kept qualifying was made again";
        ASSERT_EQ(map->markers(), now);
      }
    }
  }
}

}  // namespace
}  // namespace markers_test
