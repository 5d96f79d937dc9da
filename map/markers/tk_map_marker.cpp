#include "map/markers/tk_map_marker.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "map/markers/place_text_match.h"
#include "map/markers/position_counts.h"
#include "platform/ui/image.h"

namespace tk {

using fm::maps::Coordinate;
using fm::maps::MapViewRef;
using fm::maps::Marker;
using fm::maps::MarkerRef;

namespace {

constexpr int kNoZoom = INT_MAX;  // never at most any camera zoom: not a candidate
constexpr std::int8_t kUnknown = -1;

// A decimal text read from its start as single precision (leading spaces, a sign, digits);
// nothing readable gives 0, as a phone's text-to-number reading does.
float readFloat(const std::string& s) {
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  if (p < end && *p == '+') ++p;
  float f = 0;
  auto [ptr, ec] = std::from_chars(p, end, f, std::chars_format::general);
  if (ec != std::errc() || ptr == p) return 0;
  return f;
}

// A coordinate value as single precision; false when the record has none.
bool readCoordinate(const fm::Value& v, float& out) {
  if (v.isString()) {
    out = readFloat(v.text());
    return true;
  }
  if (v.isNumber()) {
    out = static_cast<float>(v.doubleValue());
    return true;
  }
  return false;
}

int zoomOf(const fm::Value& v) {
  long long z = v.intValue();
  return z > INT_MAX - 1 ? INT_MAX - 1 : (z < INT_MIN ? INT_MIN : static_cast<int>(z));
}

const void* identityOf(const fm::Value& v) {
  if (v.isDict()) return v.dictRef().get();
  if (v.isObject()) return v.objectRef().get();
  return nullptr;
}

MarkerRef makeMarker(const fm::Value& record, float latitude, float longitude, const MapViewRef& map) {
  auto marker = Marker::create(Coordinate{static_cast<double>(latitude), static_cast<double>(longitude)});
  marker->setAppearAnimation(fm::maps::MarkerAnimation::Pop);
  const std::string& pin = record["pin"].text();
  if (!pin.empty()) marker->setIcon(fm::ui::Image::named(pin));
  marker->setMap(map);
  marker->setUserData(record);
  return marker;
}

// What the refresh keeps between calls. Main queue only.
class RefreshState {
 public:
  void refresh(const MapViewRef& map);
  void showSinglePlace(const MapViewRef& map);
  void reset() { *this = RefreshState(); }

 private:
  // The places list as last read, one column per field, in list order.
  struct Places {
    std::vector<const void*> identity;
    std::vector<fm::Value> record;
    std::vector<float> latitude, longitude;
    std::vector<int> zoom;  // kNoZoom without zoom level or coordinates
    std::vector<int> type;
    std::vector<std::int8_t> match;  // for the current text; kUnknown until tested
  };
  // One per element of mapMarkers, in the same order.
  struct MarkerInfo {
    const void* marker;
    fm::Value record;
    float latitude, longitude;
    int zoom;
    int type;
    std::int8_t match;
  };

  void startPass(ZPTManager& zpt);
  void readPlaces();
  void readPlace(std::size_t index, const fm::Value& record);
  void syncMarkers(std::vector<std::shared_ptr<void>>& list);
  int typeId(const std::string& name);
  bool matches(std::int8_t& cached, const fm::Value& record);

  const ZPTManager* manager_ = nullptr;
  fm::Date placesDate_{-1};
  bool rereadAll_ = true;
  Places places_;
  std::vector<MarkerInfo> markers_;
  bool markersFresh_ = false;
  PositionCounts positions_;
  std::unordered_map<std::string, int> typeIds_;
  std::string needle_;
  std::vector<char> typeAllowed_;
  bool typesActive_ = false;
};

RefreshState& state() {
  static RefreshState s;
  return s;
}

int RefreshState::typeId(const std::string& name) {
  auto [it, added] = typeIds_.try_emplace(name, static_cast<int>(typeIds_.size()));
  return it->second;
}

bool RefreshState::matches(std::int8_t& cached, const fm::Value& record) {
  if (cached == kUnknown) cached = placeMatchesText(record, needle_) ? 1 : 0;
  return cached == 1;
}

void RefreshState::readPlace(std::size_t i, const fm::Value& record) {
  places_.identity[i] = identityOf(record);
  places_.record[i] = record;
  float lat = 0, lon = 0;
  fm::Value zoom = record["zoom_level"];
  bool hasCoordinates = readCoordinate(record["gps_lat"], lat) && readCoordinate(record["gps_long"], lon);
  places_.latitude[i] = lat;
  places_.longitude[i] = lon;
  places_.zoom[i] = hasCoordinates && !zoom.isNothing() ? zoomOf(zoom) : kNoZoom;
  places_.type[i] = typeId(record["type_name"].text());
  places_.match[i] = kUnknown;
}

void RefreshState::readPlaces() {
  // Under the list's lock only identities are compared; records that changed are copied out
  // and read after the lock is released (reading a stored record takes the store's lock).
  std::vector<std::pair<std::size_t, fm::Value>> changed;
  std::size_t count = 0;
  const auto& known = places_.identity;
  bool all = rereadAll_;
  TKLocationsMutableArray::locationsArray().firstWhere([&](const fm::Value& v) {
    const void* id = identityOf(v);
    if (all || count >= known.size() || known[count] != id || id == nullptr) changed.emplace_back(count, v);
    ++count;
    return false;
  });
  places_.identity.resize(count);
  places_.record.resize(count);
  places_.latitude.resize(count);
  places_.longitude.resize(count);
  places_.zoom.resize(count);
  places_.type.resize(count);
  places_.match.resize(count);
  for (auto& [index, record] : changed) readPlace(index, record);
  rereadAll_ = false;
}

void RefreshState::syncMarkers(std::vector<std::shared_ptr<void>>& list) {
  bool same = markersFresh_ && list.size() == markers_.size();
  for (std::size_t i = 0; same && i < list.size(); ++i) same = list[i].get() == markers_[i].marker;
  if (same) return;
  // Someone else changed the list (or the places were read again): read every marker anew.
  markers_.clear();
  positions_.clear();
  markers_.reserve(list.size());
  for (const auto& p : list) {
    auto* marker = static_cast<Marker*>(p.get());
    MarkerInfo info{p.get(), {}, 0, 0, 0, 0, kUnknown};
    if (marker) {
      info.record = marker->userData();
      info.latitude = static_cast<float>(marker->position().latitude);
      info.longitude = static_cast<float>(marker->position().longitude);
      info.zoom = zoomOf(info.record["zoom_level"]);
      info.type = typeId(info.record["type_name"].text());
      std::uint64_t key;
      if (PositionCounts::keyFor(info.latitude, info.longitude, key)) positions_.add(key);
    }
    markers_.push_back(std::move(info));
  }
  markersFresh_ = true;
}

void RefreshState::startPass(ZPTManager& zpt) {
  if (manager_ != &zpt) {
    // A new manager (a restart in tests) starts with an empty marker list.
    reset();
    manager_ = &zpt;
  }
  if (zpt.locationsUpdate() != placesDate_) {
    placesDate_ = zpt.locationsUpdate();
    rereadAll_ = true;
    markersFresh_ = false;
  }
  readPlaces();

  std::string needle = lowerForSearch(TKLocationsMutableArray::searchString().last().text());
  if (needle != needle_) {
    needle_ = std::move(needle);
    std::fill(places_.match.begin(), places_.match.end(), kUnknown);
    for (auto& m : markers_) m.match = kUnknown;
  }

  std::vector<fm::Value> types = TKLocationsMutableArray::locationsType().snapshot();
  typesActive_ = !types.empty();
  for (const auto& t : types) {
    if (t.isString()) typeId(t.text());
  }
  typeAllowed_.assign(typeIds_.size(), 0);
  for (const auto& t : types) {
    if (t.isString()) typeAllowed_[typeIds_[t.text()]] = 1;
  }
}

void RefreshState::refresh(const MapViewRef& map) {
  auto& zpt = ZPTManager::sharedManager();
  startPass(zpt);
  auto& list = zpt.mapMarkers();
  syncMarkers(list);

  fm::maps::VisibleRegion region = map->visibleRegion();
  const double nwLat = region.farLeft.latitude, nwLon = region.farLeft.longitude;
  const double seLat = region.nearRight.latitude, seLon = region.nearRight.longitude;
  const int z = static_cast<int>(map->camera().zoom);
  const bool text = !needle_.empty();
  // Checked before each marker's type id is used: ids handed out after typeAllowed_ was sized
  // belong to types nobody selected.
  auto typePasses = [&](int type) {
    return !typesActive_ || (type < static_cast<int>(typeAllowed_.size()) && typeAllowed_[type]);
  };

  // Removal pass, in list order; the list itself is compacted once at the end.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < markers_.size(); ++i) {
    MarkerInfo& m = markers_[i];
    const double lat = m.latitude, lon = m.longitude;
    bool goes = m.zoom > z || lon < nwLon || lon > seLon || lat > nwLat || lat < seLat || !typePasses(m.type) ||
                (text && !matches(m.match, m.record));
    if (goes) {
      if (auto* marker = static_cast<Marker*>(list[i].get())) marker->setMap(nullptr);
      std::uint64_t key;
      if (PositionCounts::keyFor(m.latitude, m.longitude, key)) positions_.remove(key);
      continue;
    }
    if (kept != i) {
      list[kept] = std::move(list[i]);
      markers_[kept] = std::move(markers_[i]);
    }
    ++kept;
  }
  list.resize(kept);
  markers_.resize(kept);

  // Candidates, in list order: zoom and region first, then the costlier tests.
  const std::size_t count = places_.zoom.size();
  const float* lats = places_.latitude.data();
  const float* lons = places_.longitude.data();
  const int* zooms = places_.zoom.data();
  for (std::size_t i = 0; i < count; ++i) {
    if (zooms[i] > z) continue;
    const double lat = lats[i], lon = lons[i];
    if (lon < nwLon || lon > seLon || lat > nwLat || lat < seLat) continue;
    std::uint64_t key;
    bool keyed = PositionCounts::keyFor(lats[i], lons[i], key);
    if (keyed && positions_.contains(key)) continue;
    if (!typePasses(places_.type[i])) continue;
    if (text && !matches(places_.match[i], places_.record[i])) continue;

    auto marker = makeMarker(places_.record[i], lats[i], lons[i], map);
    list.push_back(marker);
    markers_.push_back({marker.get(), places_.record[i], lats[i], lons[i], zooms[i], places_.type[i], places_.match[i]});
    if (keyed) positions_.add(key);
  }
}

void RefreshState::showSinglePlace(const MapViewRef& map) {
  auto& zpt = ZPTManager::sharedManager();
  const fm::Value& wanted = zpt.detailPinForMapID();
  if (wanted.isNothing()) return;
  fm::Value found;
  int matches = 0;
  for (const auto& record : TKLocationsMutableArray::locationsArray().snapshot()) {
    if (record["id"] == wanted) {
      found = record;
      ++matches;
    }
  }
  if (matches != 1) return;

  auto& list = zpt.mapMarkers();
  for (const auto& p : list) {
    if (auto* marker = static_cast<Marker*>(p.get())) marker->setMap(nullptr);
  }
  list.clear();
  zpt.setIsAlreadyFilteredMapForSeePinOnMap(true);
  float lat = 0, lon = 0;
  readCoordinate(found["gps_lat"], lat);
  readCoordinate(found["gps_long"], lon);
  list.push_back(makeMarker(found, lat, lon, map));
  markersFresh_ = false;
}

}  // namespace

void TKMapMarker::addMarkersToMap(const MapViewRef& map, Coordinate /*oldNW*/, Coordinate /*oldSE*/) {
  if (!map) return;
  auto& zpt = ZPTManager::sharedManager();
  if (zpt.isForSeeOnMapPin() && !zpt.isAlreadyFilteredMapForSeePinOnMap()) {
    state().showSinglePlace(map);
    return;
  }
  if (zpt.isAlreadyFilteredMapForSeePinOnMap()) return;
  state().refresh(map);
}

std::vector<MarkerRef> TKMapMarker::currentMarkers() {
  std::vector<MarkerRef> out;
  for (const auto& p : ZPTManager::sharedManager().mapMarkers()) out.push_back(std::static_pointer_cast<Marker>(p));
  return out;
}

void TKMapMarker::resetForTesting() { state().reset(); }

}  // namespace tk
