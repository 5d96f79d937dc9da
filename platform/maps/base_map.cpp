#include "platform/maps/base_map.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"

namespace fm::maps {

namespace {

Error formatError(const std::string& what) { return Error{"basemap", 1, what}; }

// A list of [latitude, longitude] pairs as world points.
Result<Ring> readPoints(const Value& list, const std::string& what) {
  if (!list.isList()) return formatError(what + " is not a list of points");
  Ring ring;
  ring.reserve(list.count());
  for (std::size_t i = 0; i < list.count(); ++i) {
    Value pair = list.at(i);
    if (!pair.isList() || pair.count() != 2 || !pair.at(0).isNumber() || !pair.at(1).isNumber()) {
      return formatError(what + " point " + std::to_string(i) + " is not [latitude, longitude]");
    }
    ring.push_back(worldPoint({pair.at(0).doubleValue(), pair.at(1).doubleValue()}));
  }
  return ring;
}

Result<std::vector<Ring>> readFeatures(const Value& list, const char* key, const std::string& what) {
  std::vector<Ring> rings;
  if (list.isAbsent()) return rings;
  if (!list.isList()) return formatError(what + " is not a list");
  for (std::size_t i = 0; i < list.count(); ++i) {
    auto ring = readPoints(list.at(i)[key], what + " " + std::to_string(i));
    if (!ring) return ring.error();
    rings.push_back(std::move(*ring));
  }
  return rings;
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

Result<BaseMap> parseBaseMap(std::string_view text) {
  auto root = json::parse(text);
  if (!root) return root.error();
  const Value& doc = *root;
  if (!doc.isDict()) return formatError("the base map is not an object");

  BaseMap map;
  auto outline = readPoints(doc["outline"], "outline");
  if (!outline) return outline.error();
  if (outline->size() < 3) return formatError("the outline has fewer than three points");
  map.outline = *outline;

  auto lakes = readFeatures(doc["lakes"], "ring", "lake");
  if (!lakes) return lakes.error();
  auto rivers = readFeatures(doc["rivers"], "line", "river");
  if (!rivers) return rivers.error();
  map.rivers = std::move(*rivers);

  std::vector<Ring> landRings{map.outline};
  landRings.insert(landRings.end(), lakes->begin(), lakes->end());
  auto land = tessellate(landRings);
  if (!land) return land.error();
  map.land = std::move(*land);

  auto water = tessellate(*lakes);
  if (!water) return water.error();
  map.lakes = std::move(*water);

  for (const char* key : {"sea", "delta"}) {
    if (doc[key].isAbsent()) continue;
    auto ring = readPoints(doc[key], key);
    if (!ring) return ring.error();
    auto triangles = tessellate({*ring});
    if (!triangles) return triangles.error();
    (std::string_view(key) == "sea" ? map.sea : map.delta) = std::move(*triangles);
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
