#pragma once

// From GMT's multi-segment text to the levels of the base map: segments cut at GSHHG's bins are
// joined again, the sea coast is closed along the edges of the region, and each level keeps the
// detail its zoom can show.

#include <istream>
#include <string>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/maps/geometry.h"

namespace fm::basemap {

// Longitude (x) and latitude (y) in degrees, as GMT prints them.
struct LonLat {
  double lon = 0;
  double lat = 0;
  friend bool operator==(const LonLat&, const LonLat&) = default;
};
using Line = std::vector<LonLat>;

struct Segment {
  int level = 0;  // GSHHG's level from the header ("Level 2"); 0 when the header has none
  Line points;
};

// Reads "> header" lines and "lon lat" rows. A row that is not two numbers is an error.
Result<std::vector<Segment>> readSegments(std::istream& in);

// Joins segments whose ends meet (end to start, or reversed when only that fits).
std::vector<Line> joinSegments(std::vector<Line> lines);

bool isClosed(const Line& line);

struct Region {
  double west, east, south, north;
};

// Closes the open coast lines (each starts and ends on the region's edge) into rings by walking
// the edge counter-clockwise from each line's end to the next line's start. Lines that do not
// end on the edge are an error.
Result<std::vector<Line>> closeAlongEdge(const std::vector<Line>& open, const Region& region);

// Even-odd point in rings.
bool insideRings(const std::vector<Line>& rings, LonLat p);

// Douglas–Peucker in Web Mercator world points (zoom 0), so a tolerance means the same on
// screen at every latitude. A closed line stays closed; its first point is kept.
Line simplify(const Line& line, double tolerance);

// The water of a region as rings for the even-odd rule: the region itself (when its coast rings
// hold land) or nothing (when they hold sea), the coast rings, every lake, island in a lake and
// pond on it. `landPoint` is a point known to be land (inside the country).
struct Water {
  std::vector<Line> rings;
};
Result<Water> waterOf(const std::vector<Segment>& shore, const Region& region, LonLat landPoint);

// A point inside the largest ring (for telling land from sea): the ring's centroid when it lies
// inside, otherwise an error.
Result<LonLat> interiorPoint(const std::vector<Line>& rings);

}  // namespace fm::basemap

namespace fm::basemap {

// One level of the base map as the bundle keeps it: from `minZoom` on, until the next level's.
struct Level {
  float minZoom = 0;
  std::vector<Line> water;    // even-odd rings: sea, lakes
  std::vector<Line> country;  // even-odd rings of the country's land
  std::vector<Line> wideRivers;  // GSHHG's double-lined rivers (the Danube and its arms)
  std::vector<Line> rivers;      // the other large rivers and canals
  std::vector<Line> streams;  // the smaller ones, drawn thinner
  std::vector<Line> borders;
};

// The resource's JSON text: every ring and line a flat list [lat, lon, lat, lon, ...] rounded
// to five decimals (about a metre).
std::string baseMapJson(const std::vector<Level>& levels, const std::string& note);

}  // namespace fm::basemap
