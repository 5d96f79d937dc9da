#include "map/markers/grid_buckets.h"

#include <cmath>

namespace tk::grid {

int cellIndex(double offset, double cell, int cells) {
  double at = std::floor(offset / cell);
  return at <= 0 ? 0 : (at >= cells - 1 ? cells - 1 : static_cast<int>(at));
}

void bucket(const std::vector<std::uint32_t>& cellOf, std::size_t cellCount,
            std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& items) {
  start.assign(cellCount + 1, 0);
  for (std::uint32_t c : cellOf) {
    if (c != kNoCell) ++start[c + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  items.assign(start.back(), 0);
  std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < cellOf.size(); ++i) {
    if (cellOf[i] != kNoCell) items[fill[cellOf[i]]++] = static_cast<std::uint32_t>(i);
  }
}

}  // namespace tk::grid
