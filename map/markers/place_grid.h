#pragma once

// A grid over the places' positions, so that a refresh of a small region looks only at the
// places near it. It answers in list order, as the refresh must meet its candidates.

#include <cstdint>
#include <functional>
#include <vector>

namespace tk {

class PlaceGrid {
 public:
  // Builds the grid over the places whose `usable` flag is set; the others are never answered.
  void build(const std::vector<float>& latitudes, const std::vector<float>& longitudes,
             const std::vector<char>& usable);
  void clear() { *this = PlaceGrid(); }
  bool isBuilt() const { return built_; }

  // Calls `visit` with the index of every place in the cells that meet the region (a superset
  // of the places inside it), in increasing order. Answers false, visiting nothing, when the
  // region covers so much of the grid that a plain pass over all places is as quick.
  bool visit(double north, double west, double south, double east,
             const std::function<void(std::size_t)>& visit);

 private:
  int row(double latitude) const;
  int column(double longitude) const;

  bool built_ = false;
  std::size_t count_ = 0;
  double lat0_ = 0, lon0_ = 0, lat1_ = 0, lon1_ = 0, cellLat_ = 1, cellLon_ = 1;
  int rows_ = 0, columns_ = 0;
  std::vector<std::uint32_t> start_;  // per cell, where its indexes begin in items_
  std::vector<std::uint32_t> items_;
  std::vector<std::uint64_t> marks_;  // one bit per place, to answer in list order
};

}  // namespace tk
