#include "map/markers/grid_buckets.h"

#include <cmath>

namespace tk::grid {

int cellIndex(double offset, double cell, int cells) {
  double at = std::floor(offset / cell);
  return at <= 0 ? 0 : (at >= cells - 1 ? cells - 1 : static_cast<int>(at));
}

void bucket(const std::vector<std::uint32_t>& cellOf, std::size_t cellCount,
            std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& items) {
  // Each cell's count, then where each cell ends; filled from the back, each cell's end moves
  // down to its beginning, and the places stay in increasing order within a cell.
  start.assign(cellCount + 1, 0);
  for (std::uint32_t c : cellOf) {
    if (c != kNoCell) ++start[c];
  }
  for (std::size_t c = 1; c < cellCount; ++c) start[c] += start[c - 1];
  const std::uint32_t total = cellCount > 0 ? start[cellCount - 1] : 0;
  items.resize(total);
  for (std::size_t i = cellOf.size(); i-- > 0;) {
    if (cellOf[i] != kNoCell) items[--start[cellOf[i]]] = static_cast<std::uint32_t>(i);
  }
  start[cellCount] = total;
}

}  // namespace tk::grid
