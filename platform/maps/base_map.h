#pragma once

// The offline base map: the land of Romania with its largest waters, authored as the bundle
// resource "maps/romania.json" and filled once into triangles in world points (zoom 0), so
// drawing at any camera is only a projection of cached triangles.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/maps/geometry.h"
#include "platform/maps/tessellation.h"

namespace fm::maps {

struct BaseMap {
  // Triangles (triples of world points) of each area, drawn in this order.
  std::vector<Point> sea;
  std::vector<Point> land;  // the outline with every lake cut out
  std::vector<Point> delta;
  std::vector<Point> lakes;
  // Rivers as world-point polylines.
  std::vector<std::vector<Point>> rivers;
  // The outline's ring in world points (for checks and for hit tests of the land).
  Ring outline;
};

// Builds a base map from the resource's JSON text. Every ring and line is a list of
// [latitude, longitude] pairs; "outline" is required, "sea", "delta", "lakes" (each with a
// "ring") and "rivers" (each with a "line") are optional.
Result<BaseMap> parseBaseMap(std::string_view json);

// The base map of the bundle, loaded and filled on first use and kept for the process. A
// missing or damaged resource gives one console line and an empty base map: the map still
// works, over a plain background.
std::shared_ptr<const BaseMap> sharedBaseMap();
// Tests: load the next sharedBaseMap() again (after the bundle changed).
void resetSharedBaseMapForTesting();

}  // namespace fm::maps
