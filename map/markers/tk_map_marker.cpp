#include "map/markers/tk_map_marker.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "map/markers/place_cells.h"
#include "map/markers/place_grid.h"
#include "map/markers/place_text_match.h"
#include "map/markers/position_counts.h"
#include "platform/foundation/key_reader.h"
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
float readFloat(std::string_view s) {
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
  if (v.isDict()) return v.dictRef();
  if (v.isObject()) return v.objectRef().get();
  return nullptr;
}

const fm::Value& recordOf(const std::shared_ptr<void>& marker) {
  static const fm::Value none;
  return marker ? static_cast<const Marker*>(marker.get())->userData() : none;
}

// Numbers for names. Thousands of places share a handful of types and pins: comparing with
// the few names known costs less than hashing every place's text; a long list is hashed.
class NameIds {
 public:
  // The name's number, and whether it was new.
  std::pair<int, bool> idOf(std::string_view name) {
    // Most look-ups find the name where the same name was last found: one comparison.
    int& slot = recent_[recentSlot(name)];
    if (slot >= 0 && names_[static_cast<std::size_t>(slot)] == name) return {slot, false};
    auto found = lookUp(name);
    slot = found.first;
    return found;
  }
  std::size_t size() const { return names_.size(); }
  const std::string& name(int id) const { return names_[static_cast<std::size_t>(id)]; }

 private:
  static constexpr std::size_t kRecent = 64;
  // A slot from the name's length and its first and last eight bytes.
  static std::size_t recentSlot(std::string_view name) {
    std::uint64_t head = 0, tail = 0;
    const std::size_t n = name.size();
    std::memcpy(&head, name.data(), std::min<std::size_t>(n, 8));
    if (n > 8) std::memcpy(&tail, name.data() + n - 8, 8);
    const std::uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
    return static_cast<std::size_t>(mixed >> 58) & (kRecent - 1);
  }
  std::pair<int, bool> lookUp(std::string_view name) {
    if (index_.empty()) {
      for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return {static_cast<int>(i), false};
    } else if (auto it = index_.find(name); it != index_.end()) {
      return {it->second, false};
    }
    int id = static_cast<int>(names_.size());
    names_.emplace_back(name);
    if (!index_.empty()) {
      index_.emplace(std::string(name), id);
    } else if (names_.size() > kScanned) {
      for (std::size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], static_cast<int>(i));
    }
    return {id, true};
  }

  static constexpr std::size_t kScanned = 16;
  std::array<int, kRecent> recent_ = filledRecent();
  static constexpr std::array<int, kRecent> filledRecent() {
    std::array<int, kRecent> a{};
    a.fill(-1);
    return a;
  }
  std::vector<std::string> names_;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
};

// The images named by the places' "pin" values, looked up once per name.
class PinImages {
 public:
  // A number for a pin name; the image is looked up when first needed.
  int idOf(std::string_view name) {
    auto [id, added] = ids_.idOf(name);
    if (added) {
      images_.emplace_back();
      looked_.push_back(false);
    }
    return id;
  }
  const fm::ui::ImageRef& image(int id) {
    if (!looked_[id]) {
      looked_[id] = true;
      if (!ids_.name(id).empty()) images_[id] = fm::ui::Image::named(ids_.name(id));
    }
    return images_[id];
  }

 private:
  NameIds ids_;
  std::vector<fm::ui::ImageRef> images_;
  std::vector<bool> looked_;
};

MarkerRef makeMarker(const fm::Value& record, float latitude, float longitude, const MapViewRef& map,
                     const fm::ui::ImageRef& icon) {
  auto marker = Marker::create(Coordinate{static_cast<double>(latitude), static_cast<double>(longitude)});
  marker->setAppearAnimation(fm::maps::MarkerAnimation::Pop);
  marker->setIcon(icon);
  marker->setMap(map);
  marker->setTitle(record["name"]);
  marker->setUserData(record);
  return marker;
}

struct PlaceFields;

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
    std::vector<int> pin;
    std::vector<std::int8_t> match;  // for the current text; kUnknown until tested
    // The serial of a marker last seen at the place's position (0: none known). Only a hint:
    // trusted while that marker is still on the map, since markers never move.
    std::vector<std::uint64_t> cover;
  };
  // One per element of mapMarkers, in the same order. Plain data, so the removal pass moves
  // it cheaply; the record is the marker's own attached object.
  struct MarkerInfo {
    const void* marker;
    float latitude, longitude;
    int zoom;
    int type;
    std::int8_t match;
    std::uint64_t serial;
  };

  void startPass(ZPTManager& zpt);
  void readPlaces();
  void buildZoomOrder();
  void readField(PlaceFields& fields, std::size_t key, const fm::Value& value);
  void storePlace(std::size_t index, const fm::Value& record, PlaceFields fields);
  void syncMarkers(std::vector<std::shared_ptr<void>>& list);
  int typeId(std::string_view name);
  bool matches(std::int8_t& cached, const fm::Value& record);
  std::uint64_t newSerial();
  bool alive(std::uint64_t serial) const {
    return serial != 0 && (alive_[serial >> 6] >> (serial & 63) & 1) != 0;
  }
  void setAlive(std::uint64_t serial, bool on) {
    std::uint64_t bit = std::uint64_t{1} << (serial & 63);
    alive_[serial >> 6] = on ? (alive_[serial >> 6] | bit) : (alive_[serial >> 6] & ~bit);
  }

  const ZPTManager* manager_ = nullptr;
  fm::Date placesDate_{-1};
  bool rereadAll_ = true;
  Places places_;
  std::vector<MarkerInfo> markers_;
  bool markersFresh_ = false;
  PositionCounts positions_;
  NameIds typeIds_;
  std::string needle_;
  fm::KeyReader searchReader_ = searchableKeysReader();
  std::vector<char> typeAllowed_;
  bool typesActive_ = false;
  PlaceGrid grid_;
  // The places with a zoom level, ordered by it (then by index): a view at zoom z scans only the
  // places it can show. Built with the grid.
  struct ZoomOrder {
    std::vector<int> zoom;
    std::vector<float> latitude, longitude;
    std::vector<std::uint32_t> index;
  } byZoom_;
  std::vector<std::uint64_t> picked_;  // one bit per place
  // The view of the last pass, while nothing else changed since: every place inside it that
  // passes the filters has its marker (or one at its position), so a pass at the same zoom needs
  // to look only at the places that entered the view.
  struct LastView {
    int zoom;
    FloatRegion region;
  };
  std::optional<LastView> last_;
  // The places with a zoom level sorted into cells, for passes after a pan (built from byZoom_
  // at the first such pass after the places were read), and the places such a pass found
  // entering the view.
  PlaceCells cells_;
  std::vector<std::uint32_t> entering_;
  std::vector<std::size_t> gone_;  // the markers a pass takes off
  // The type and text filter lists' counts of changes when last read.
  std::optional<std::uint64_t> typesVersion_, searchVersion_;
  PinImages pins_;
  // Serials of the markers the refresh knows, one bit each: set while the marker is listed.
  std::vector<std::uint64_t> alive_;
  std::uint64_t nextSerial_ = 1;
  std::optional<std::uint64_t> listVersion_;
};

RefreshState& state() {
  static RefreshState s;
  return s;
}

std::uint64_t RefreshState::newSerial() {
  std::uint64_t serial = nextSerial_++;
  if ((serial >> 6) >= alive_.size()) alive_.resize((serial >> 6) + 1024, 0);
  setAlive(serial, true);
  return serial;
}

int RefreshState::typeId(std::string_view name) {
  return typeIds_.idOf(name).first;
}

bool RefreshState::matches(std::int8_t& cached, const fm::Value& record) {
  if (cached == kUnknown) cached = placeMatchesText(record, needle_, searchReader_) ? 1 : 0;
  return cached == 1;
}

// The keys a refresh reads of every place, in the order of TKLocationsMutableArray::placeMapKeys()
// (the store's own order, which it answers fastest).
enum PlaceKey { kTypeName, kPin, kLatitude, kLongitude, kZoomLevel, kPlaceKeys };

// What a refresh reads of a place, as its keys come.
struct PlaceFields {
  float lat = 0, lon = 0;
  bool hasLatitude = false, hasLongitude = false, hasZoom = false;
  int zoom = 0, type = 0, pin = 0;
};

void RefreshState::readField(PlaceFields& f, std::size_t key, const fm::Value& v) {
  switch (key) {
    case kTypeName:
      f.type = typeId(v.text());
      break;
    case kPin:
      f.pin = pins_.idOf(v.text());
      break;
    case kLatitude:
      f.hasLatitude = readCoordinate(v, f.lat);
      break;
    case kLongitude:
      f.hasLongitude = readCoordinate(v, f.lon);
      break;
    default:
      f.hasZoom = !v.isNothing();
      if (f.hasZoom) f.zoom = zoomOf(v);
  }
}

void RefreshState::storePlace(std::size_t i, const fm::Value& record, PlaceFields f) {
  places_.identity[i] = identityOf(record);
  // The longitude counts only after a latitude (as reading them one after the other would).
  if (!f.hasLatitude) f.lon = 0;
  places_.latitude[i] = f.lat;
  places_.longitude[i] = f.lon;
  places_.zoom[i] = f.hasLatitude && f.hasLongitude && f.hasZoom ? f.zoom : kNoZoom;
  places_.type[i] = f.type;
  places_.pin[i] = f.pin;
  places_.match[i] = kUnknown;
  places_.cover[i] = 0;
}

// The list's count of changes, where the list keeps one.
template <class List>
std::optional<std::uint64_t> versionOf(const List& list) {
  if constexpr (requires { list.version(); }) {
    return static_cast<std::uint64_t>(list.version());
  } else {
    return std::nullopt;
  }
}

void RefreshState::readPlaces() {
  const auto& source = TKLocationsMutableArray::locationsArray();
  std::optional<std::uint64_t> version = versionOf(source);
  if (version && listVersion_ == version && !rereadAll_) return;
  listVersion_ = version;
  // The records are copied out under the list's lock and read after it is released (reading a
  // stored record takes the store's lock).
  std::vector<fm::Value> records = source.snapshot();
  const std::size_t count = records.size();
  const auto& known = places_.identity;
  bool all = rereadAll_;
  std::vector<std::size_t> changed;
  if (!all) {
    for (std::size_t i = 0; i < count; ++i)
      if (i >= known.size() || known[i] != identityOf(records[i])) changed.push_back(i);
  }
  bool resized = count != places_.identity.size();
  places_.identity.resize(count);
  if (!all) places_.record.resize(count);
  places_.latitude.resize(count);
  places_.longitude.resize(count);
  places_.zoom.resize(count);
  places_.type.resize(count);
  places_.pin.resize(count);
  places_.match.resize(count);
  places_.cover.resize(count);
  if (all || !changed.empty() || resized) {
    grid_.clear();
    cells_.clear();
    last_.reset();
  }
  fm::KeyReader reader(TKLocationsMutableArray::placeMapKeys());
  if (all) {
    // The keys of one place come one after the other, but the places not in order when the
    // load's copy of the keys answers for some of them.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    PlaceFields fields;
    std::size_t reading = kNone;
    std::shared_ptr<const fm::KeyColumns> columns = source.keyColumns();
    reader.visitEach(
        records,
        [&](std::size_t i, std::size_t key, const fm::Value& v) {
          if (i != reading) {
            if (reading != kNone) storePlace(reading, records[reading], fields);
            fields = PlaceFields();
            reading = i;
          }
          readField(fields, key, v);
        },
        columns.get());
    if (reading != kNone) storePlace(reading, records[reading], fields);
    places_.record.swap(records);
  } else {
    for (std::size_t i : changed) {
      PlaceFields fields;
      reader.visit(records[i], [&](std::size_t key, const fm::Value& v) { readField(fields, key, v); });
      storePlace(i, records[i], fields);
      places_.record[i] = std::move(records[i]);
    }
  }
  rereadAll_ = false;
  if (!grid_.isBuilt()) {
    std::vector<char> usable(count);
    for (std::size_t i = 0; i < count; ++i) usable[i] = places_.zoom[i] != kNoZoom;
    grid_.build(places_.latitude, places_.longitude, usable);
    buildZoomOrder();
  }
}

void RefreshState::buildZoomOrder() {
  const std::size_t count = places_.zoom.size();
  // A counting sort: places share a handful of zoom levels.
  std::vector<int> levels;
  for (std::size_t i = 0; i < count; ++i) {
    int z = places_.zoom[i];
    if (z == kNoZoom || (!levels.empty() && levels.back() == z)) continue;
    if (std::find(levels.begin(), levels.end(), z) == levels.end()) levels.push_back(z);
    if (levels.size() > 64) break;  // not a handful: sorted below in full
  }
  std::vector<std::uint32_t> order;
  order.reserve(count);
  if (levels.size() <= 64) {
    std::sort(levels.begin(), levels.end());
    std::vector<std::uint32_t> start(levels.size() + 1, 0);
    std::vector<std::uint8_t> level(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
      if (places_.zoom[i] == kNoZoom) continue;
      level[i] = static_cast<std::uint8_t>(std::lower_bound(levels.begin(), levels.end(), places_.zoom[i]) -
                                           levels.begin());
      ++start[level[i] + 1u];
    }
    for (std::size_t l = 1; l < start.size(); ++l) start[l] += start[l - 1];
    order.resize(start.back());
    for (std::size_t i = 0; i < count; ++i)
      if (places_.zoom[i] != kNoZoom) order[start[level[i]]++] = static_cast<std::uint32_t>(i);
  } else {
    for (std::size_t i = 0; i < count; ++i)
      if (places_.zoom[i] != kNoZoom) order.push_back(static_cast<std::uint32_t>(i));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return places_.zoom[a] < places_.zoom[b]; });
  }
  byZoom_.zoom.resize(order.size());
  byZoom_.latitude.resize(order.size());
  byZoom_.longitude.resize(order.size());
  byZoom_.index = std::move(order);
  for (std::size_t k = 0; k < byZoom_.index.size(); ++k) {
    std::uint32_t i = byZoom_.index[k];
    byZoom_.zoom[k] = places_.zoom[i];
    byZoom_.latitude[k] = places_.latitude[i];
    byZoom_.longitude[k] = places_.longitude[i];
  }
  picked_.assign((count + 63) / 64, 0);
}

void RefreshState::syncMarkers(std::vector<std::shared_ptr<void>>& list) {
  if (markersFresh_ && list.size() == markers_.size()) {
    // Every element compared, without a branch each: the list is almost always as left.
    std::uintptr_t differ = 0;
    for (std::size_t i = 0; i < list.size(); ++i)
      differ |= reinterpret_cast<std::uintptr_t>(list[i].get()) ^
                reinterpret_cast<std::uintptr_t>(markers_[i].marker);
    if (differ == 0) return;
  }
  last_.reset();
  // Someone else changed the list (or the places were read again): read every marker anew.
  markers_.clear();
  positions_.clear();
  // Serials start again, so no place trusts a hint from before.
  alive_.clear();
  nextSerial_ = 1;
  std::fill(places_.cover.begin(), places_.cover.end(), 0);
  markers_.reserve(list.size());
  for (const auto& p : list) {
    auto* marker = static_cast<Marker*>(p.get());
    MarkerInfo info{p.get(), 0, 0, 0, 0, kUnknown, newSerial()};
    if (marker) {
      const fm::Value& record = marker->userData();
      info.latitude = static_cast<float>(marker->position().latitude);
      info.longitude = static_cast<float>(marker->position().longitude);
      info.zoom = zoomOf(record["zoom_level"]);
      info.type = typeId(record["type_name"].text());
      std::uint64_t key;
      if (PositionCounts::keyFor(info.latitude, info.longitude, key)) positions_.add(key, info.serial);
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

  // Each filter list is read again only when it changed (its count of changes read first, so a
  // change made meanwhile is read at the next pass).
  const SharedList& search = TKLocationsMutableArray::searchString();
  if (std::uint64_t version = search.version(); searchVersion_ != version) {
    searchVersion_ = version;
    std::string needle = lowerForSearch(search.last().text());
    if (needle != needle_) {
      needle_ = std::move(needle);
      last_.reset();
      std::fill(places_.match.begin(), places_.match.end(), kUnknown);
      for (auto& m : markers_) m.match = kUnknown;
    }
  }

  const SharedList& typeList = TKLocationsMutableArray::locationsType();
  const std::uint64_t typesVersion = typeList.version();
  if (typesVersion_ == typesVersion) return;
  typesVersion_ = typesVersion;
  std::vector<fm::Value> types = typeList.snapshot();
  bool wasActive = typesActive_;
  std::vector<char> wasAllowed = std::move(typeAllowed_);
  typesActive_ = !types.empty();
  for (const auto& t : types) {
    if (t.isString()) typeId(t.text());
  }
  typeAllowed_.assign(typeIds_.size(), 0);
  for (const auto& t : types) {
    if (t.isString()) typeAllowed_[static_cast<std::size_t>(typeId(t.text()))] = 1;
  }
  if (wasActive != typesActive_ || wasAllowed != typeAllowed_) last_.reset();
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

  const FloatRegion inside(nwLat, nwLon, seLat, seLon);

  // After a pan at the same zoom with nothing else changed, every listed marker qualified for the
  // previous view: only the new region can take one off.
  const bool panned = last_ && last_->zoom == z;

  // Removal pass, in list order: the markers that go are found, leave the map, and the list and
  // the markers' data close up over them, a run of kept markers at a time.
  gone_.clear();
  if (panned) {
    const FloatRegion r = inside;  // a copy, so that its bounds stay in registers across the pushes
    const MarkerInfo* info = markers_.data();
    const std::size_t n = markers_.size();
    for (std::size_t i = 0; i < n; ++i)
      if (!r.contains(info[i].latitude, info[i].longitude)) gone_.push_back(i);
  } else {
    for (std::size_t i = 0; i < markers_.size(); ++i) {
      MarkerInfo& m = markers_[i];
      if (!inside.contains(m.latitude, m.longitude) || m.zoom > z || !typePasses(m.type) ||
          (text && !matches(m.match, recordOf(list[i]))))
        gone_.push_back(i);
    }
  }
  for (std::size_t i : gone_) {
    const MarkerInfo& m = markers_[i];
    if (auto* marker = static_cast<Marker*>(list[i].get())) marker->setMap(nullptr);
    setAlive(m.serial, false);
    std::uint64_t key;
    if (PositionCounts::keyFor(m.latitude, m.longitude, key)) positions_.remove(key);
  }
  if (!gone_.empty()) {
    std::size_t kept = gone_.front();
    for (std::size_t k = 0; k < gone_.size(); ++k) {
      const std::size_t from = gone_[k] + 1, to = k + 1 < gone_.size() ? gone_[k + 1] : markers_.size();
      std::move(list.begin() + from, list.begin() + to, list.begin() + kept);
      std::copy(markers_.begin() + from, markers_.begin() + to, markers_.begin() + kept);
      kept += to - from;
    }
    list.resize(kept);
    markers_.resize(kept);
  }

  // Candidates, in list order: zoom and region first, then the costlier tests.
  const float* lats = places_.latitude.data();
  const float* lons = places_.longitude.data();
  const int* zooms = places_.zoom.data();
  auto consider = [&](std::size_t i) {
    if (zooms[i] > z) return;
    const float lat = lats[i], lon = lons[i];
    if (lon < inside.west || lon > inside.east || lat > inside.north || lat < inside.south) return;
    // Is a marker at this position already? Usually the hint says so at once.
    if (alive(places_.cover[i])) return;
    std::uint64_t key;
    bool keyed = PositionCounts::keyFor(lats[i], lons[i], key);
    if (keyed && positions_.contains(key)) {
      places_.cover[i] = positions_.tagOf(key);
      return;
    }
    if (!typePasses(places_.type[i])) return;
    if (text && !matches(places_.match[i], places_.record[i])) return;

    auto marker = makeMarker(places_.record[i], lats[i], lons[i], map, pins_.image(places_.pin[i]));
    const void* made = marker.get();
    std::uint64_t serial = newSerial();
    list.push_back(std::move(marker));
    markers_.push_back({made, lats[i], lons[i], zooms[i], places_.type[i], places_.match[i], serial});
    places_.cover[i] = serial;
    if (keyed) positions_.add(key, serial);
  };
  if (panned) {
    if (!cells_.isBuilt()) cells_.build(byZoom_.zoom, byZoom_.latitude, byZoom_.longitude, byZoom_.index);
    entering_.clear();
    cells_.entering(last_->region, inside, z, entering_);
    for (std::uint32_t i : entering_) consider(i);
  } else if (!grid_.visit(nwLat, nwLon, seLat, seLon, consider)) {
    // Most of the places are near: one branch-free pass over the places this zoom can show
    // marks those inside, then they are met in list order.
    const std::size_t shown =
        static_cast<std::size_t>(std::upper_bound(byZoom_.zoom.begin(), byZoom_.zoom.end(), z) - byZoom_.zoom.begin());
    const float* zl = byZoom_.latitude.data();
    const float* zo = byZoom_.longitude.data();
    const std::uint32_t* index = byZoom_.index.data();
    std::uint64_t* picked = picked_.data();
    auto within = [](const FloatRegion& r, float lat, float lon) {
      return static_cast<std::uint64_t>(lon >= r.west) & static_cast<std::uint64_t>(lon <= r.east) &
             static_cast<std::uint64_t>(lat <= r.north) & static_cast<std::uint64_t>(lat >= r.south);
    };
    for (std::size_t k = 0; k < shown; ++k) {
      const float lat = zl[k], lon = zo[k];
      if (within(inside, lat, lon)) picked[index[k] >> 6] |= std::uint64_t{1} << (index[k] & 63);
    }
    for (std::size_t w = 0; w < picked_.size(); ++w) {
      std::uint64_t bits = picked[w];
      if (!bits) continue;
      picked[w] = 0;
      while (bits) {
        consider(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        bits &= bits - 1;
      }
    }
  }
  last_ = LastView{z, inside};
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
  list.push_back(makeMarker(found, lat, lon, map, pins_.image(pins_.idOf(found["pin"].text()))));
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
  for (const auto& p : ZPTManager::sharedManager().mapMarkers())
    out.push_back(std::static_pointer_cast<Marker>(p));
  return out;
}

void TKMapMarker::resetForTesting() { state().reset(); }

}  // namespace tk
