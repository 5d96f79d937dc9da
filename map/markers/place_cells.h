#pragma once

// The places with a zoom level sorted into the cells of a grid, each cell's places ordered by
// zoom level and each cell knowing the exact bounds of its places. After a pan at one zoom the
// places that came into view are found by looking only at the cells the view's edges crossed:
// a cell wholly inside the previous view, or wholly outside the new one, is passed over whole.

#include <cstdint>
#include <vector>

namespace tk {

// A region in single precision, its bounds rounded inwards: for a float x, x >= south is exactly
// x >= the region's southern bound in double precision (and so for every edge), so the places'
// floats are compared without widening each of them to double. Edges are inclusive.
struct FloatRegion {
  float south, north, west, east;
  FloatRegion(double nwLat, double nwLon, double seLat, double seLon);
  bool contains(float lat, float lon) const {
    return lon >= west && lon <= east && lat <= north && lat >= south;
  }
};

class PlaceCells {
 public:
  // Sorts places given by zoom level (lowest first, then in list order) into cells: the place
  // at k has zoom level zoom[k], position (latitudes[k], longitudes[k]) and is index[k] in
  // the list. Only places given are ever answered.
  void build(const std::vector<int>& zoom, const std::vector<float>& latitudes,
             const std::vector<float>& longitudes, const std::vector<std::uint32_t>& index);
  // Forgets the places; the memory stays for the next build, which follows every change of the
  // places.
  void clear() { built_ = false; }
  bool isBuilt() const { return built_; }

  // Appends to `out` the index of every place with a zoom level at most `zoom` that lies inside
  // `now` and not inside `before`, each once, in increasing order.
  void entering(const FloatRegion& before, const FloatRegion& now, int zoom,
                std::vector<std::uint32_t>& out) const;

 private:
  // Appends what `entering` answers from the cells that meet the bounds.
  void scan(double south, double north, double west, double east, const FloatRegion& before,
            const FloatRegion& now, int zoom, std::vector<std::uint32_t>& out) const;
  int row(double latitude) const;
  int column(double longitude) const;

  struct Cell {
    float south, north, west, east;  // of the places in it
    std::uint32_t begin;             // its places: begin up to the next cell's begin
  };

  bool built_ = false;
  double lat0_ = 0, lon0_ = 0, cellLat_ = 1, cellLon_ = 1;
  int rows_ = 0, columns_ = 0;
  std::vector<Cell> cells_;  // row after row, and one more that only ends the last
  // The places, cell after cell, by zoom level within a cell.
  std::vector<int> zoom_;
  std::vector<float> latitude_, longitude_;
  std::vector<std::uint32_t> index_;
  std::vector<std::uint32_t> cellOf_, start_, order_;  // for building
};

}  // namespace tk
