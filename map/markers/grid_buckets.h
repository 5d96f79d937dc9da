#pragma once

// What the grids over the places share: which cell an offset falls in, and sorting places into
// their cells.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tk::grid {

inline constexpr std::uint32_t kNoCell = UINT32_MAX;

// The cell of an offset from the grid's first edge, clamped to the grid before it becomes an int
// (narrow cells and a far bound give quotients beyond what an int holds). Never decreasing in
// the offset.
int cellIndex(double offset, double cell, int cells);

// Sorts the places by `cellOf` (kNoCell: in none): the places of cell c are
// items[start[c]] up to items[start[c + 1]], in increasing order.
void bucket(const std::vector<std::uint32_t>& cellOf, std::size_t cellCount,
            std::vector<std::uint32_t>& start, std::vector<std::uint32_t>& items);

}  // namespace tk::grid
