#include "map/markers/place_cells.h"

#include <algorithm>
#include <cmath>

#include "map/markers/grid_buckets.h"

namespace tk {

namespace {

float lowestFloatAtLeast(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, INFINITY);
  return f;
}

float highestFloatAtMost(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -INFINITY);
  return f;
}

// About this many places a cell: a pan's edges cross a few dozen cells, and a cell wholly inside
// the previous view or outside the new one costs one look at its bounds.
constexpr double kPlacesPerCell = 8;

}  // namespace

FloatRegion::FloatRegion(double nwLat, double nwLon, double seLat, double seLon)
    : south(lowestFloatAtLeast(seLat)),
      north(highestFloatAtMost(nwLat)),
      west(lowestFloatAtLeast(nwLon)),
      east(highestFloatAtMost(seLon)) {}

// A cell's row and column never decrease with the latitude and longitude: that is what lets
// whole cells be judged by the cells a region's edges fall in.
int PlaceCells::row(double latitude) const { return grid::cellIndex(latitude - lat0_, cellLat_, rows_); }

int PlaceCells::column(double longitude) const {
  return grid::cellIndex(longitude - lon0_, cellLon_, columns_);
}

void PlaceCells::build(const std::vector<int>& zoom, const std::vector<float>& lat,
                       const std::vector<float>& lon, const std::vector<std::uint32_t>& index) {
  built_ = true;
  rows_ = columns_ = 0;
  lat0_ = lon0_ = 0;
  cellLat_ = cellLon_ = 1;
  const std::size_t count = zoom.size();
  // A place at NaN is inside no region: it is left out.
  auto usable = [&](std::size_t k) { return !std::isnan(lat[k]) && !std::isnan(lon[k]); };
  double minLat = INFINITY, maxLat = -INFINITY, minLon = INFINITY, maxLon = -INFINITY;
  std::size_t n = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (!usable(k)) continue;
    ++n;
    if (!std::isfinite(lat[k]) || !std::isfinite(lon[k])) continue;  // in an outermost cell
    minLat = std::min<double>(minLat, lat[k]);
    maxLat = std::max<double>(maxLat, lat[k]);
    minLon = std::min<double>(minLon, lon[k]);
    maxLon = std::max<double>(maxLon, lon[k]);
  }
  int side =
      std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n) / kPlacesPerCell))), 1, 1024);
  if (n > 0) rows_ = columns_ = side;
  if (minLat <= maxLat) {
    lat0_ = minLat;
    lon0_ = minLon;
    cellLat_ = std::max((maxLat - minLat) / side, 1e-9);
    cellLon_ = std::max((maxLon - minLon) / side, 1e-9);
  }

  const std::size_t cellCount = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_);
  cellOf_.assign(count, grid::kNoCell);
  for (std::size_t k = 0; k < count; ++k) {
    if (usable(k))
      cellOf_[k] = static_cast<std::uint32_t>(static_cast<std::size_t>(row(lat[k])) *
                                                  static_cast<std::size_t>(columns_) +
                                              static_cast<std::size_t>(column(lon[k])));
  }
  // The sort keeps the given order within a cell: by zoom level, then list order.
  grid::bucket(cellOf_, cellCount, start_, order_);

  zoom_.resize(n);
  latitude_.resize(n);
  longitude_.resize(n);
  index_.resize(n);
  cells_.resize(cellCount + 1);
  for (std::size_t c = 0; c < cellCount; ++c) {
    Cell cell{INFINITY, -INFINITY, INFINITY, -INFINITY, start_[c]};
    for (std::uint32_t j = start_[c]; j < start_[c + 1]; ++j) {
      const std::uint32_t k = order_[j];
      zoom_[j] = zoom[k];
      latitude_[j] = lat[k];
      longitude_[j] = lon[k];
      index_[j] = index[k];
      cell.south = std::min(cell.south, lat[k]);
      cell.north = std::max(cell.north, lat[k]);
      cell.west = std::min(cell.west, lon[k]);
      cell.east = std::max(cell.east, lon[k]);
    }
    cells_[c] = cell;
  }
  cells_[cellCount] = Cell{0, 0, 0, 0, static_cast<std::uint32_t>(n)};
}

void PlaceCells::scan(double south, double north, double west, double east, const FloatRegion& before,
                      const FloatRegion& now, int zoom, std::vector<std::uint32_t>& out) const {
  const int r0 = row(south), r1 = row(north), c0 = column(west), c1 = column(east);
  for (int r = r0; r <= r1; ++r) {
    const Cell* rowCells = cells_.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_);
    for (int c = c0; c <= c1; ++c) {
      const Cell& cell = rowCells[c];
      const std::uint32_t end = (&cell + 1)->begin;
      if (cell.begin == end) continue;
      if (cell.north < now.south || cell.south > now.north || cell.east < now.west || cell.west > now.east)
        continue;
      if (cell.south >= before.south && cell.north <= before.north && cell.west >= before.west &&
          cell.east <= before.east) {
        continue;
      }
      for (std::uint32_t k = cell.begin; k < end && zoom_[k] <= zoom; ++k) {
        const float lat = latitude_[k], lon = longitude_[k];
        if (now.contains(lat, lon) && !before.contains(lat, lon)) out.push_back(index_[k]);
      }
    }
  }
}

void PlaceCells::entering(const FloatRegion& before, const FloatRegion& now, int zoom,
                          std::vector<std::uint32_t>& out) const {
  const std::size_t first = out.size();
  if (rows_ == 0 || !(now.south <= now.north) || !(now.west <= now.east)) return;  // nothing is inside
  if (!(before.south <= before.north) || !(before.west <= before.east)) {
    // The previous view held nothing.
    scan(now.south, now.north, now.west, now.east, before, now, zoom, out);
  } else {
    // A place inside the new view and not the previous one lies beyond one of the previous view's
    // edges: in a band along the new view's side, whose cells are the only ones looked at (the
    // cells of a place lie between the cells of the band's bounds). Bands meet at the corners.
    if (now.west < before.west)
      scan(now.south, now.north, now.west, std::min(before.west, now.east), before, now, zoom, out);
    if (now.east > before.east)
      scan(now.south, now.north, std::max(before.east, now.west), now.east, before, now, zoom, out);
    if (now.north > before.north)
      scan(std::max(before.north, now.south), now.north, now.west, now.east, before, now, zoom, out);
    if (now.south < before.south)
      scan(now.south, std::min(before.south, now.north), now.west, now.east, before, now, zoom, out);
  }
  // In list order; a cell where two bands meet was looked at twice.
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
  out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(first), out.end()), out.end());
}

}  // namespace tk
