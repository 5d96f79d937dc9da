#pragma once

// The offline base map: the real shorelines, lakes, rivers and borders round Romania and the
// country's land, as the bundle resource "maps/romania.json" keeps them (made from GSHHG and
// the Digital Chart of the World by scripts/make-basemap). The resource holds a few levels of
// detail, each for the zooms from its own up to the next level's, so a country view draws a
// few thousand points and a lake's shore is still true at the closest zooms. A level's areas
// are filled into triangles in world points (zoom 0) the first time a camera needs them;
// drawing is then only a projection.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/maps/geometry.h"
#include "platform/maps/tessellation.h"

namespace fm::maps {

// A level's areas as triangles (triples of world points).
struct BaseMapFill {
  std::vector<Point> land;   // the country
  std::vector<Point> water;  // sea, lakes and the wide rivers, over the land
};

struct BaseMapLevel {
  float minZoom = 0;
  // Rings for the even-odd rule, in world points.
  std::vector<Ring> water;
  std::vector<Ring> country;
  // Polylines in world points: the wide rivers (the Danube and its arms, drawn as wide as they
  // are), the other large rivers and canals, and the small ones.
  std::vector<Ring> wideRivers;
  std::vector<Ring> rivers;
  std::vector<Ring> streams;
  std::vector<Ring> borders;

  // Filled on first use (once, whichever thread asks); a ring the tessellator refuses leaves
  // that area empty and says so on the console.
  const BaseMapFill& fill() const;

 private:
  struct Cache;
  std::shared_ptr<Cache> cache_ = makeCache();
  static std::shared_ptr<Cache> makeCache();
};

struct BaseMap {
  std::vector<BaseMapLevel> levels;  // by rising minZoom
  // The level for a zoom: the last one whose minZoom it reaches (the first below them all);
  // nothing for a map without levels.
  const BaseMapLevel* levelFor(float zoom) const;
};

// Builds a base map from the resource's JSON text: {"levels": [{"minZoom": z, "water": [...],
// "country": [...], "wideRivers": [...], "rivers": [...], "streams": [...], "borders": [...]}, ...]}, every ring and
// line a flat list [latitude, longitude, latitude, longitude, ...]. "levels" and each level's
// "minZoom" are required, by rising zoom; the lists are optional.
Result<BaseMap> parseBaseMap(std::string_view json);

// The base map of the bundle, loaded on first use and kept for the process. A missing or
// damaged resource gives one console line and an empty base map: the map still works, over a
// plain background.
std::shared_ptr<const BaseMap> sharedBaseMap();
// Tests: load the next sharedBaseMap() again (after the bundle changed).
void resetSharedBaseMapForTesting();

}  // namespace fm::maps
