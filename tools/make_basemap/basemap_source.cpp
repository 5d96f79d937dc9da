#include "tools/make_basemap/basemap_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

namespace fm::basemap {

namespace {

// GMT prints the same bin corner with the same digits in both segments that meet there.
constexpr double kSame = 1e-9;

bool same(LonLat a, LonLat b) { return std::abs(a.lon - b.lon) < kSame && std::abs(a.lat - b.lat) < kSame; }

maps::Point world(LonLat p) { return maps::worldPoint({p.lat, p.lon}); }

double distanceToSegment(maps::Point p, maps::Point a, maps::Point b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
  double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey);
}

void simplifyRange(const std::vector<maps::Point>& w, std::size_t first, std::size_t last, double tolerance,
                   std::vector<bool>& keep) {
  if (last <= first + 1) return;
  double worst = -1;
  std::size_t at = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    double d = distanceToSegment(w[i], w[first], w[last]);
    if (d > worst) {
      worst = d;
      at = i;
    }
  }
  if (worst <= tolerance) return;
  keep[at] = true;
  simplifyRange(w, first, at, tolerance, keep);
  simplifyRange(w, at, last, tolerance, keep);
}

// Where a point of the edge lies on the way round the region counter-clockwise from its
// south-west corner: south edge, east edge, north edge, west edge.
std::optional<double> edgePosition(LonLat p, const Region& r) {
  constexpr double kOnEdge = 1e-6;
  double w = r.east - r.west, h = r.north - r.south;
  if (std::abs(p.lat - r.south) < kOnEdge) return std::clamp(p.lon - r.west, 0.0, w);
  if (std::abs(p.lon - r.east) < kOnEdge) return w + std::clamp(p.lat - r.south, 0.0, h);
  if (std::abs(p.lat - r.north) < kOnEdge) return w + h + std::clamp(r.east - p.lon, 0.0, w);
  if (std::abs(p.lon - r.west) < kOnEdge) return 2 * w + h + std::clamp(r.north - p.lat, 0.0, h);
  return std::nullopt;
}

void appendNumber(std::string& out, double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  // Trailing zeros carry nothing.
  std::string_view s(buf);
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
  }
  if (s == "-0") s = "0";
  out += s;
}

void appendLines(std::string& out, const char* key, const std::vector<Line>& lines) {
  out += "    \"";
  out += key;
  out += "\": [";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += i ? ",\n      [" : "\n      [";
    for (std::size_t j = 0; j < lines[i].size(); ++j) {
      if (j) out += ',';
      appendNumber(out, lines[i][j].lat);
      out += ',';
      appendNumber(out, lines[i][j].lon);
    }
    out += ']';
  }
  out += lines.empty() ? "]" : "\n    ]";
}

}  // namespace

Result<std::vector<Segment>> readSegments(std::istream& in) {
  std::vector<Segment> segments;
  std::string row;
  int number = 0;
  while (std::getline(in, row)) {
    ++number;
    if (row.empty()) continue;
    if (row[0] == '>') {
      Segment s;
      if (auto at = row.find("Level "); at != std::string::npos) s.level = std::atoi(row.c_str() + at + 6);
      segments.push_back(std::move(s));
      continue;
    }
    std::istringstream fields(row);
    LonLat p;
    if (!(fields >> p.lon >> p.lat) || !std::isfinite(p.lon) || !std::isfinite(p.lat)) {
      return Error{"basemap", 1, "row " + std::to_string(number) + " is not a longitude and a latitude"};
    }
    if (segments.empty()) segments.emplace_back();
    segments.back().points.push_back(p);
  }
  std::erase_if(segments, [](const Segment& s) { return s.points.empty(); });
  return segments;
}

bool isClosed(const Line& line) { return line.size() >= 4 && same(line.front(), line.back()); }

std::vector<Line> joinSegments(std::vector<Line> lines) {
  std::vector<Line> done;
  std::vector<Line> open;
  for (auto& l : lines) (isClosed(l) ? done : open).push_back(std::move(l));
  // Grow each line at its end while another open line starts (or, reversed, ends) there.
  bool grew = true;
  while (grew) {
    grew = false;
    for (std::size_t i = 0; i < open.size(); ++i) {
      for (std::size_t j = 0; j < open.size(); ++j) {
        if (i == j || open[i].empty() || open[j].empty()) continue;
        Line& a = open[i];
        Line& b = open[j];
        if (same(a.back(), b.front())) {
          a.insert(a.end(), b.begin() + 1, b.end());
        } else if (same(a.back(), b.back())) {
          a.insert(a.end(), b.rbegin() + 1, b.rend());
        } else {
          continue;
        }
        b.clear();
        grew = true;
      }
    }
    std::erase_if(open, [](const Line& l) { return l.empty(); });
  }
  for (auto& l : open) {
    if (l.size() >= 3 && same(l.front(), l.back())) l.back() = l.front();
    done.push_back(std::move(l));
  }
  return done;
}

Result<std::vector<Line>> closeAlongEdge(const std::vector<Line>& open, const Region& region) {
  struct Chain {
    const Line* line;
    double start, end;
    bool used = false;
  };
  std::vector<Chain> chains;
  for (const auto& l : open) {
    auto s = edgePosition(l.front(), region), e = edgePosition(l.back(), region);
    if (!s || !e) {
      char where[96];
      std::snprintf(where, sizeof where, "a coast line ends inside the region (%.4f, %.4f)",
                    (s ? l.back() : l.front()).lon, (s ? l.back() : l.front()).lat);
      return Error{"basemap", 2, where};
    }
    chains.push_back({&l, *s, *e});
  }
  double w = region.east - region.west, h = region.north - region.south;
  double perimeter = 2 * (w + h);
  const double corners[4] = {w, w + h, 2 * w + h, perimeter};
  const LonLat cornerPoints[4] = {{region.east, region.south},
                                  {region.east, region.north},
                                  {region.west, region.north},
                                  {region.west, region.south}};
  auto ahead = [&](double from, double to) { return std::fmod(to - from + 2 * perimeter, perimeter); };
  std::vector<Line> rings;
  for (std::size_t first = 0; first < chains.size(); ++first) {
    if (chains[first].used) continue;
    Line ring;
    std::size_t at = first;
    while (true) {
      Chain& c = chains[at];
      c.used = true;
      ring.insert(ring.end(), c.line->begin(), c.line->end());
      // The next chain to start on the way round from here.
      std::size_t next = chains.size();
      double best = perimeter + 1;
      for (std::size_t k = 0; k < chains.size(); ++k) {
        if (chains[k].used && k != first) continue;
        double d = ahead(c.end, chains[k].start);
        if (d < best) {
          best = d;
          next = k;
        }
      }
      // The corners passed on the way, in the order they come.
      std::vector<std::pair<double, LonLat>> passed;
      for (int k = 0; k < 4; ++k) {
        double d = ahead(c.end, corners[k]);
        if (d > 0 && d < best) passed.push_back({d, cornerPoints[k]});
      }
      std::sort(passed.begin(), passed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [d, corner] : passed) ring.push_back(corner);
      if (next == first) break;
      at = next;
    }
    ring.push_back(ring.front());
    rings.push_back(std::move(ring));
  }
  return rings;
}

bool insideRings(const std::vector<Line>& rings, LonLat p) {
  bool inside = false;
  for (const auto& r : rings) {
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      if ((r[i].lat > p.lat) != (r[j].lat > p.lat) &&
          p.lon < (r[j].lon - r[i].lon) * (p.lat - r[i].lat) / (r[j].lat - r[i].lat) + r[i].lon) {
        inside = !inside;
      }
    }
  }
  return inside;
}

Line simplify(const Line& line, double tolerance) {
  if (line.size() <= 2) return line;
  std::vector<maps::Point> w;
  w.reserve(line.size());
  for (const auto& p : line) w.push_back(world(p));
  std::vector<bool> keep(line.size(), false);
  keep.front() = keep.back() = true;
  if (isClosed(line)) {
    // A ring: split at its point farthest from the first, so both halves have distinct ends.
    std::size_t far = 0;
    double worst = -1;
    for (std::size_t i = 1; i + 1 < w.size(); ++i) {
      double d = std::hypot(w[i].x - w[0].x, w[i].y - w[0].y);
      if (d > worst) {
        worst = d;
        far = i;
      }
    }
    keep[far] = true;
    simplifyRange(w, 0, far, tolerance, keep);
    simplifyRange(w, far, w.size() - 1, tolerance, keep);
  } else {
    simplifyRange(w, 0, w.size() - 1, tolerance, keep);
  }
  Line out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (keep[i]) out.push_back(line[i]);
  }
  return out;
}

Result<LonLat> interiorPoint(const std::vector<Line>& rings) {
  const Line* largest = nullptr;
  double largestArea = 0;
  for (const auto& r : rings) {
    double a = 0;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) a += r[j].lon * r[i].lat - r[i].lon * r[j].lat;
    if (std::abs(a) > largestArea) {
      largestArea = std::abs(a);
      largest = &r;
    }
  }
  if (!largest) return Error{"basemap", 3, "no ring to find the land in"};
  double cx = 0, cy = 0, a2 = 0;
  const Line& r = *largest;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
    double cross = r[j].lon * r[i].lat - r[i].lon * r[j].lat;
    a2 += cross;
    cx += (r[j].lon + r[i].lon) * cross;
    cy += (r[j].lat + r[i].lat) * cross;
  }
  LonLat c{cx / (3 * a2), cy / (3 * a2)};
  if (!insideRings({r}, c)) return Error{"basemap", 3, "the country's centroid lies outside it"};
  return c;
}

Result<Water> waterOf(const std::vector<Segment>& shore, const Region& region, LonLat landPoint) {
  std::map<int, std::vector<Line>> byLevel;
  for (const auto& s : shore) byLevel[s.level].push_back(s.points);
  Water water;
  std::vector<Line> coastRings;
  for (auto& [level, lines] : byLevel) {
    auto joined = joinSegments(std::move(lines));
    std::vector<Line> open;
    for (auto& l : joined) {
      if (isClosed(l)) {
        water.rings.push_back(std::move(l));
      } else {
        open.push_back(std::move(l));
      }
    }
    if (open.empty()) continue;
    auto closed = closeAlongEdge(open, region);
    if (!closed) return closed.error();
    coastRings.insert(coastRings.end(), closed->begin(), closed->end());
  }
  // The coast rings made by the walk round the edge hold the land or the sea, as the data's
  // coast runs; the known land point tells which.
  if (!coastRings.empty() && insideRings(coastRings, landPoint)) {
    water.rings.push_back({{region.west, region.south},
                           {region.east, region.south},
                           {region.east, region.north},
                           {region.west, region.north},
                           {region.west, region.south}});
  }
  water.rings.insert(water.rings.end(), coastRings.begin(), coastRings.end());
  return water;
}

std::string baseMapJson(const std::vector<Level>& levels, const std::string& note) {
  std::string out = "{\n  \"name\": \"România\",\n  \"note\": \"";
  out += note;
  out += "\",\n  \"levels\": [";
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const Level& l = levels[i];
    out += i ? ",\n  {\n    \"minZoom\": " : "\n  {\n    \"minZoom\": ";
    appendNumber(out, l.minZoom);
    out += ",\n";
    appendLines(out, "water", l.water);
    out += ",\n";
    appendLines(out, "country", l.country);
    out += ",\n";
    appendLines(out, "wideRivers", l.wideRivers);
    out += ",\n";
    appendLines(out, "rivers", l.rivers);
    out += ",\n";
    appendLines(out, "streams", l.streams);
    out += ",\n";
    appendLines(out, "borders", l.borders);
    out += "\n  }";
  }
  out += "\n  ]\n}\n";
  return out;
}

}  // namespace fm::basemap
