// Makes the bundle's base map from the segments GMT prints (scripts/make-basemap runs both):
// the GSHHG shorelines, rivers and borders of a wide region at intermediate resolution for the
// country views, the same of a region around Romania at high resolution for closer views, and
// Romania's land from the Digital Chart of the World.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "tools/command_line.h"
#include "tools/make_basemap/basemap_source.h"

namespace {

using namespace fm::basemap;

constexpr const char* kUsage =
    "usage: fishmap-make-basemap WIDE-REGION WIDE-SHORE WIDE-RIVERS WIDE-BORDERS\n"
    "                            NEAR-REGION NEAR-SHORE NEAR-RIVERS NEAR-BORDERS COUNTRY OUT.json\n"
    "  regions as west/east/south/north degrees; the other inputs are `gmt coast -M` output\n";

struct Source {
  Region region{};
  std::vector<Segment> shore, rivers, borders;
};

bool fail(const std::string& what) {
  std::fprintf(stderr, "fishmap-make-basemap: %s\n", what.c_str());
  return false;
}

bool read(const char* path, std::vector<Segment>& into) {
  std::ifstream in(path);
  if (!in) return fail(std::string("cannot read ") + path);
  auto segments = readSegments(in);
  if (!segments) return fail(std::string(path) + ": " + segments.error().message);
  into = std::move(*segments);
  return true;
}

bool parseRegion(const char* text, Region& r) {
  if (std::sscanf(text, "%lf/%lf/%lf/%lf", &r.west, &r.east, &r.south, &r.north) != 4 || r.west >= r.east ||
      r.south >= r.north) {
    return fail(std::string("not a region west/east/south/north: ") + text);
  }
  return true;
}

// A zoom's half point, in world points at zoom 0: what the eye cannot tell apart there.
double toleranceAt(int zoom) { return 0.5 / std::exp2(zoom); }

// The area of a ring in world points squared.
double worldArea(const Line& ring) {
  double a = 0;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    auto p = fm::maps::worldPoint({ring[i].lat, ring[i].lon}), q = fm::maps::worldPoint({ring[j].lat, ring[j].lon});
    a += q.x * p.y - p.x * q.y;
  }
  return std::abs(a) / 2;
}

void addSimplified(std::vector<Line>& into, const Line& line, double tolerance, bool ring) {
  Line s = simplify(line, tolerance);
  // A ring reduced to a sliver or smaller than a few points, or a line to a dot, is not seen at
  // this zoom.
  if (ring ? s.size() < 4 || worldArea(s) < 16 * tolerance * tolerance : s.size() < 2) return;
  into.push_back(std::move(s));
}

// Large rivers have GSHHG's levels 1 to 3 (double-lined, permanent major, additional major)
// and 9 (major canals); the rest are streams, intermittent rivers and small canals.
bool isLargeRiver(int level) { return level <= 3 || level == 9; }

bool makeLevel(const Source& source, const std::vector<Line>& country, LonLat landPoint, int toleranceZoom,
               bool withStreams, Level& level) {
  double tol = toleranceAt(toleranceZoom);
  auto water = waterOf(source.shore, source.region, landPoint);
  if (!water) return fail(water.error().message);
  for (const auto& ring : water->rings) addSimplified(level.water, ring, tol, true);

  std::map<int, std::vector<Line>> rivers;
  for (const auto& s : source.rivers) rivers[s.level].push_back(s.points);
  for (auto& [riverLevel, lines] : rivers) {
    if (!isLargeRiver(riverLevel) && !withStreams) continue;
    auto& into = riverLevel == 1 ? level.wideRivers : isLargeRiver(riverLevel) ? level.rivers : level.streams;
    for (const auto& line : joinSegments(std::move(lines))) addSimplified(into, line, tol, false);
  }
  std::vector<Line> borders;
  for (const auto& s : source.borders) borders.push_back(s.points);
  for (const auto& line : joinSegments(std::move(borders))) addSimplified(level.borders, line, tol, false);
  for (const auto& ring : country) addSimplified(level.country, ring, tol, true);
  return true;
}

std::size_t pointCount(const std::vector<Line>& lines) {
  std::size_t n = 0;
  for (const auto& l : lines) n += l.size();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto code = fm::tools::checkArguments(argc, argv, 10, kUsage)) return *code;
  Source wide, near;
  std::vector<Segment> countrySegments;
  if (!parseRegion(argv[1], wide.region) || !read(argv[2], wide.shore) || !read(argv[3], wide.rivers) ||
      !read(argv[4], wide.borders) || !parseRegion(argv[5], near.region) || !read(argv[6], near.shore) ||
      !read(argv[7], near.rivers) || !read(argv[8], near.borders) || !read(argv[9], countrySegments)) {
    return 1;
  }
  std::vector<Line> countryLines;
  for (const auto& s : countrySegments) countryLines.push_back(s.points);
  std::vector<Line> country = joinSegments(std::move(countryLines));
  auto landPoint = interiorPoint(country);
  if (!landPoint) return fail(landPoint.error().message), 1;

  // The country view (zooms up to 5) and the one closer (6), from the wide region; the
  // counties (7 to 9) and towns and lakes (10 and closer) from the near one.
  struct Plan {
    float minZoom;
    const Source* source;
    int toleranceZoom;
    bool streams;
  } plans[] = {{0, &wide, 5, false}, {6, &wide, 6, false}, {7, &near, 9, true}, {10, &near, 13, true}};
  std::vector<Level> levels;
  for (const auto& plan : plans) {
    Level level;
    level.minZoom = plan.minZoom;
    if (!makeLevel(*plan.source, country, *landPoint, plan.toleranceZoom, plan.streams, level)) return 1;
    levels.push_back(std::move(level));
  }
  std::string json = baseMapJson(
      levels, "Made by scripts/make-basemap from GSHHG (shorelines, rivers, borders; LGPL) and the Digital "
              "Chart of the World (the country; GMT's DCW collection). Points are [latitude, longitude].");
  std::ofstream out(argv[10], std::ios::binary | std::ios::trunc);
  out << json;
  if (!out) return fail(std::string("cannot write ") + argv[10]), 1;
  for (const auto& l : levels) {
    std::printf("zoom %g: water %zu, country %zu, wide rivers %zu, rivers %zu, streams %zu, borders %zu points\n", l.minZoom,
                pointCount(l.water), pointCount(l.country), pointCount(l.wideRivers), pointCount(l.rivers), pointCount(l.streams),
                pointCount(l.borders));
  }
  return 0;
}
