#include "platform/maps/base_map.h"

#include <cmath>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"

namespace fm::maps {

struct BaseMapLevel::Cache {
  std::once_flag once;
  BaseMapFill fill;
};

std::shared_ptr<BaseMapLevel::Cache> BaseMapLevel::makeCache() { return std::make_shared<Cache>(); }

namespace {

Error formatError(const std::string& what) { return Error{"basemap", 1, what}; }

// A flat list [latitude, longitude, ...] as world points.
Result<Ring> readPoints(const Value& list, const std::string& what) {
  if (!list.isList() || list.count() % 2 != 0) {
    return formatError(what + " is not a list of latitudes and longitudes");
  }
  Ring ring;
  ring.reserve(list.count() / 2);
  for (std::size_t i = 0; i < list.count(); i += 2) {
    Value lat = list.at(i), lon = list.at(i + 1);
    if (!lat.isNumber() || !lon.isNumber() || std::abs(lat.doubleValue()) > 90 ||
        std::abs(lon.doubleValue()) > 180) {
      return formatError(what + " point " + std::to_string(i / 2) + " is not a latitude and a longitude");
    }
    ring.push_back(worldPoint({lat.doubleValue(), lon.doubleValue()}));
  }
  return ring;
}

Result<std::vector<Ring>> readList(const Value& level, const char* key, const std::string& what) {
  std::vector<Ring> rings;
  const Value list = level[key];
  if (list.isAbsent()) return rings;
  if (!list.isList()) return formatError(what + " " + key + " is not a list");
  rings.reserve(list.count());
  for (std::size_t i = 0; i < list.count(); ++i) {
    auto ring = readPoints(list.at(i), what + " " + key + " " + std::to_string(i));
    if (!ring) return ring.error();
    rings.push_back(std::move(*ring));
  }
  return rings;
}

std::vector<Point> filled(const std::vector<Ring>& rings, const char* what) {
  auto triangles = tessellate(rings);
  if (triangles) return std::move(*triangles);
  log::line(std::string("Base map ") + what + " not filled: " + triangles.error().description());
  return {};
}

struct SharedState {
  std::mutex mutex;
  std::shared_ptr<const BaseMap> map;
};
SharedState& shared() {
  static SharedState s;
  return s;
}

}  // namespace

const BaseMapFill& BaseMapLevel::fill() const {
  std::call_once(cache_->once, [this] {
    cache_->fill.land = filled(country, "land");
    cache_->fill.water = filled(water, "water");
  });
  return cache_->fill;
}

const BaseMapLevel* BaseMap::levelFor(float zoom) const {
  if (levels.empty()) return nullptr;
  const BaseMapLevel* found = &levels.front();
  for (const auto& level : levels) {
    if (zoom >= level.minZoom) found = &level;
  }
  return found;
}

Result<BaseMap> parseBaseMap(std::string_view text) {
  auto root = json::parse(text);
  if (!root) return root.error();
  const Value& doc = *root;
  if (!doc.isDict()) return formatError("the base map is not an object");
  const Value levels = doc["levels"];
  if (!levels.isList() || levels.count() == 0) return formatError("the base map has no levels");

  BaseMap map;
  for (std::size_t i = 0; i < levels.count(); ++i) {
    const Value level = levels.at(i);
    std::string what = "level " + std::to_string(i);
    if (!level.isDict() || !level["minZoom"].isNumber()) return formatError(what + " has no minZoom");
    BaseMapLevel out;
    out.minZoom = static_cast<float>(level["minZoom"].doubleValue());
    if (!map.levels.empty() && !(out.minZoom > map.levels.back().minZoom)) {
      return formatError(what + " does not follow the level before it in zoom");
    }
    for (auto [key, into] : {std::pair{"water", &out.water}, std::pair{"country", &out.country},
                             std::pair{"wideRivers", &out.wideRivers}, std::pair{"rivers", &out.rivers}, std::pair{"streams", &out.streams},
                             std::pair{"borders", &out.borders}}) {
      auto rings = readList(level, key, what);
      if (!rings) return rings.error();
      *into = std::move(*rings);
    }
    map.levels.push_back(std::move(out));
  }
  return map;
}

std::shared_ptr<const BaseMap> sharedBaseMap() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.map) return s.map;
  std::string path = phone::pathForResource("maps/romania", "json");
  std::string failure;
  if (path.empty()) {
    failure = "the resource maps/romania.json is missing";
  } else {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parseBaseMap(text.str());
    if (parsed) {
      s.map = std::make_shared<const BaseMap>(std::move(*parsed));
      return s.map;
    }
    failure = parsed.error().description();
  }
  log::line("Base map not loaded, drawing without it: " + failure);
  s.map = std::make_shared<const BaseMap>();
  return s.map;
}

void resetSharedBaseMapForTesting() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  s.map.reset();
}

}  // namespace fm::maps
