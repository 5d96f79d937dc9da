#include "map/markers/place_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "map/markers/grid_buckets.h"

namespace tk {

void PlaceGrid::build(const std::vector<float>& lat, const std::vector<float>& lon,
                      const std::vector<char>& usable) {
  clear();
  count_ = lat.size();
  double minLat = INFINITY, maxLat = -INFINITY, minLon = INFINITY, maxLon = -INFINITY;
  std::size_t n = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    if (!usable[i] || !std::isfinite(lat[i]) || !std::isfinite(lon[i])) continue;
    minLat = std::min<double>(minLat, lat[i]);
    maxLat = std::max<double>(maxLat, lat[i]);
    minLon = std::min<double>(minLon, lon[i]);
    maxLon = std::max<double>(maxLon, lon[i]);
    ++n;
  }
  built_ = true;
  marks_.assign((count_ + 63) / 64, 0);
  if (n == 0) return;
  // About sixteen places a cell.
  int side = std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n) / 16))), 1, 512);
  rows_ = columns_ = side;
  lat0_ = minLat;
  lon0_ = minLon;
  lat1_ = maxLat;
  lon1_ = maxLon;
  cellLat_ = std::max((maxLat - minLat) / side, 1e-9);
  cellLon_ = std::max((maxLon - minLon) / side, 1e-9);

  std::vector<std::uint32_t> cellOf(count_, grid::kNoCell);
  for (std::size_t i = 0; i < count_; ++i) {
    if (!usable[i] || !std::isfinite(lat[i]) || !std::isfinite(lon[i])) continue;
    cellOf[i] = static_cast<std::uint32_t>(row(lat[i]) * columns_ + column(lon[i]));
  }
  grid::bucket(cellOf, static_cast<std::size_t>(rows_) * columns_, start_, items_);
}

int PlaceGrid::row(double latitude) const { return grid::cellIndex(latitude - lat0_, cellLat_, rows_); }

int PlaceGrid::column(double longitude) const {
  return grid::cellIndex(longitude - lon0_, cellLon_, columns_);
}

bool PlaceGrid::visit(double north, double west, double south, double east,
                      const std::function<void(std::size_t)>& visit) {
  if (!built_) return false;
  if (rows_ == 0 || !(south <= north) || !(west <= east)) return true;  // nothing can be inside
  // Against the places' own extremes: the cells added up may fall short of them by a rounding.
  if (north < lat0_ || south > lat1_ || east < lon0_ || west > lon1_) {
    return true;
  }
  int r0 = row(south), r1 = row(north), c0 = column(west), c1 = column(east);
  std::size_t cells = static_cast<std::size_t>(r1 - r0 + 1) * (c1 - c0 + 1);
  if (cells * 3 > static_cast<std::size_t>(rows_) * columns_) return false;

  std::size_t lowest = marks_.size(), highest = 0;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      std::size_t cell = static_cast<std::size_t>(r) * columns_ + c;
      for (std::uint32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        std::uint32_t i = items_[k];
        marks_[i >> 6] |= std::uint64_t{1} << (i & 63);
        lowest = std::min<std::size_t>(lowest, i >> 6);
        highest = std::max<std::size_t>(highest, i >> 6);
      }
    }
  }
  for (std::size_t w = lowest; w <= highest && w < marks_.size(); ++w) {
    std::uint64_t bits = marks_[w];
    marks_[w] = 0;
    while (bits) {
      int b = std::countr_zero(bits);
      bits &= bits - 1;
      visit(w * 64 + static_cast<std::size_t>(b));
    }
  }
  return true;
}

}  // namespace tk
