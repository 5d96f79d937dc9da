/*
 * Checks three marker index structures against brute-force answers on random and hand-made data.
 * PositionCounts holds counts of position keys. PlaceGrid visits the places inside a region, or
 * declines by returning false. PlaceCells reports which places enter a view when it pans at a
 * given zoom. Random runs use fixed seeds so that failures reproduce, and the hand-made cases put
 * places on region edges, on outermost values and on nearly one meridian, with NaN and infinite
 * coordinates mixed in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "map/markers/place_cells.h"
#include "map/markers/place_grid.h"
#include "map/markers/position_counts.h"

namespace {

using tk::FloatRegion;
using tk::PlaceCells;
using tk::PlaceGrid;
using tk::PositionCounts;

TEST(PositionCounts, AgreesWithAPlainMapThroughAddsAndRemovals) {
  std::mt19937 rng(11);
  // Few distinct keys, so that probe chains collide and removals shift entries back.
  std::uniform_int_distribution<int> pick(0, 300);
  PositionCounts counts;
  std::map<std::uint64_t, int> expected;
  for (int step = 0; step < 20000; ++step) {
    std::uint64_t key;
    // keyFor returns false when it cannot make a key; finite input must succeed.
    ASSERT_TRUE(PositionCounts::keyFor(44.0f + pick(rng) * 0.01f, 25.0f, key));
    // About a third of the steps remove.
    if (rng() % 3 == 0) {
      counts.remove(key);
      // Removing a key that is absent must change nothing. A key disappears only once its removals
      // catch up with its adds.
      if (expected.count(key) && --expected[key] == 0) expected.erase(key);
    } else {
      counts.add(key);
      ++expected[key];
    }
    // Every 97 steps, the test compares the size and the membership of all 301 possible keys,
    // absent ones included.
    if (step % 97 == 0) {
      ASSERT_EQ(counts.size(), expected.size()) << step;
      for (int k = 0; k <= 300; ++k) {
        std::uint64_t probe;
        PositionCounts::keyFor(44.0f + k * 0.01f, 25.0f, probe);
        ASSERT_EQ(counts.contains(probe), expected.count(probe) > 0) << step << " " << k;
      }
    }
  }
}

TEST(PositionCounts, ZeroesAreOnePositionAndNaNIsNone) {
  std::uint64_t a, b;
  ASSERT_TRUE(PositionCounts::keyFor(0.0f, -0.0f, a));
  ASSERT_TRUE(PositionCounts::keyFor(-0.0f, 0.0f, b));
  // +0 and -0 on either axis give the same key.
  EXPECT_EQ(a, b);
  // A NaN in either coordinate yields no key.
  EXPECT_FALSE(PositionCounts::keyFor(NAN, 1, a));
  EXPECT_FALSE(PositionCounts::keyFor(1, NAN, a));
}

TEST(PlaceGrid, VisitsEveryPlaceInsideInListOrder) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> lat(43.5f, 48.5f), lon(20.0f, 30.0f);
  std::vector<float> lats, lons;
  std::vector<char> usable;
  for (int i = 0; i < 5000; ++i) {
    lats.push_back(lat(rng));
    lons.push_back(lon(rng));
    // Every 13th place is unusable and must never be visited.
    usable.push_back(i % 13 != 0);
  }
  // A NaN latitude fails every range comparison.
  lats[7] = NAN;  // never inside anything
  PlaceGrid grid;
  grid.build(lats, lons, usable);
  std::uniform_real_distribution<double> span(0.001, 1.0);
  int answered = 0;
  for (int q = 0; q < 300; ++q) {
    double south = lat(rng), west = lon(rng);
    double north = south + span(rng), east = west + span(rng);
    std::vector<std::size_t> seen;
    // The arguments are north, west, south, east. False means the grid declined and the caller
    // must check every place itself.
    bool used = grid.visit(north, west, south, east, [&](std::size_t i) { seen.push_back(i); });
    if (!used) continue;
    ++answered;
    // Visited indices must come in ascending order, with no repeats.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    // Both lists are sorted, so k only moves forward. Each usable place inside the region must
    // appear in seen. Places outside the region may also be visited; only misses and unusable
    // places fail the test.
    std::size_t k = 0;
    for (std::size_t i = 0; i < lats.size(); ++i) {
      bool inside = usable[i] && lats[i] >= south && lats[i] <= north && lons[i] >= west && lons[i] <= east;
      if (!inside) continue;
      while (k < seen.size() && seen[k] < i) ++k;
      ASSERT_TRUE(k < seen.size() && seen[k] == i) << "query " << q << " missed place " << i;
    }
    for (std::size_t i : seen) EXPECT_TRUE(usable[i]);
  }
  // The grid must answer most of these small queries itself rather than declining them.
  EXPECT_GT(answered, 250);
  // A region outside everything, or turned inside out, visits nothing.
  int visits = 0;
  // North 10 and south 9 lie far south of every place.
  EXPECT_TRUE(grid.visit(10, 0, 9, 1, [&](std::size_t) { ++visits; }));
  // North 45 lies below south 46, and west 26 lies beyond east 25, so the region is inside out.
  EXPECT_TRUE(grid.visit(45, 26, 46, 25, [&](std::size_t) { ++visits; }));
  EXPECT_EQ(visits, 0);
  // A region over most of the grid is left to a plain pass.
  EXPECT_FALSE(grid.visit(48.5, 20, 43.5, 30, [&](std::size_t) { ++visits; }));
}

// Places whose outermost latitude (or longitude) a region touches with its edge, for spreads
// where the grid's cells, added up again, fall short of that outermost value by a rounding.
TEST(PlaceGrid, ARegionTouchingTheOutermostPlaceFindsIt) {
  struct Case {
    float low, high;
  } cases[] = {{-21.62995719909668f, 28.546710968017578f},
               {-0.08016976714134216f, 70.9681625366211f},
               {-28.53656768798828f, 56.9923095703125f},
               {43.5f, 48.25f}};
  for (const auto& c : cases) {
    for (int count : {20, 1700, 30000, 300000}) {
      // Place 1 lies on the outermost value of one axis and midway on the other; the rest spread
      // between the extremes on both.
      const float mid = (c.low + c.high) / 2;
      // Place 0 is (low, low). Place 1 is high on the outer axis and midway on the other, and it
      // is the only place exactly on high.
      std::vector<float> outer{c.low, c.high}, middle{c.low, mid};
      for (int i = 2; i < count; ++i) {
        // i / count stays below 1, so the remaining places lie strictly between the extremes.
        outer.push_back(c.low + (c.high - c.low) * static_cast<float>(i) / static_cast<float>(count));
        middle.push_back(c.low +
                         (c.high - c.low) * static_cast<float>(count - i) / static_cast<float>(count));
      }
      std::vector<char> usable(outer.size(), 1);
      const double edge = c.high, m = mid;
      struct Region {
        const char* name;
        const std::vector<float>*lats, *lons;
        double north, west, south, east;
      } regions[] = {
          {"south edge on the highest latitude", &outer, &middle, edge + 0.001, m - 0.001, edge, m + 0.001},
          {"west edge on the highest longitude", &middle, &outer, m + 0.001, edge, m - 0.001, edge + 0.001}};
      // Each region has one edge exactly on high and spans ±0.001 around mid on the other axis, so
      // only place 1 can be inside. The edges count as inside.
      for (const auto& r : regions) {
        PlaceGrid grid;
        grid.build(*r.lats, *r.lons, usable);
        std::vector<std::size_t> seen;
        bool used = grid.visit(r.north, r.west, r.south, r.east, [&](std::size_t i) { seen.push_back(i); });
        if (!used) continue;  // a plain pass looks at every place
        EXPECT_NE(std::find(seen.begin(), seen.end(), std::size_t{1}), seen.end())
            << r.name << ", " << c.low << " to " << c.high << ", " << count << " places";
      }
    }
  }
}

// Places on nearly one meridian make cells so narrow that a wide region spans more cells than
// an int counts; every place inside must still be found.
TEST(PlaceGrid, NarrowCellsAndAWideRegionStillFindEveryPlace) {
  std::vector<float> lats, lons;
  // Two adjacent float longitudes, so all places fit within one float step of longitude.
  const float west = 25.0f, east = std::nextafter(25.0f, 26.0f);
  for (int i = 0; i < 40000; ++i) {
    // Latitudes repeat every 400 places over 44.00 to 47.99, and longitude switches between the
    // two values every 400 places.
    lats.push_back(44.0f + static_cast<float>(i % 400) * 0.01f);
    lons.push_back((i / 400) % 2 ? east : west);
  }
  std::vector<char> usable(lats.size(), 1);
  PlaceGrid grid;
  grid.build(lats, lons, usable);
  struct Region {
    double north, west, south, east;
    std::size_t inside;
  } regions[] = {{44.005, -179.9, 43.9, 179.9, 100}, {44.005, 24.0, 43.9, 179.9, 100}};
  // Latitudes 43.9 to 44.005 hold only 44.00, that is i = 0, 400, …, 39600, which is 100 places.
  // Both regions cover both longitudes, and the first is nearly the whole globe wide.
  for (const auto& r : regions) {
    std::vector<std::size_t> seen;
    if (!grid.visit(r.north, r.west, r.south, r.east, [&](std::size_t i) { seen.push_back(i); })) continue;
    std::size_t found = 0;
    // Only latitude is checked, since seen may hold places outside the region.
    for (std::size_t i : seen) found += lats[i] <= r.north && lats[i] >= r.south ? 1 : 0;
    EXPECT_EQ(found, r.inside) << r.west << " to " << r.east;
  }
}

// Builds the cells over the places with a zoom level, given by zoom level as the refresh does.
void buildOver(PlaceCells& cells, const std::vector<float>& lats, const std::vector<float>& lons,
               const std::vector<int>& zooms, int noZoom) {
  // Keeps the places that have a zoom and sorts them by zoom, ascending. The stable sort leaves
  // equal zooms in index order.
  std::vector<std::uint32_t> order;
  for (std::size_t i = 0; i < zooms.size(); ++i)
    if (zooms[i] != noZoom) order.push_back(static_cast<std::uint32_t>(i));
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return zooms[a] < zooms[b]; });
  std::vector<int> z;
  std::vector<float> la, lo;
  for (std::uint32_t i : order) {
    z.push_back(zooms[i]);
    la.push_back(lats[i]);
    lo.push_back(lons[i]);
  }
  // Cleared first because the same cells are rebuilt over other places.
  cells.clear();
  // build takes the zooms and coordinates in sorted order, together with each place's original
  // index, which entering reports.
  cells.build(z, la, lo, order);
}

// What entering must answer, place by place.
std::vector<std::uint32_t> enteringByHand(const std::vector<float>& lats, const std::vector<float>& lons,
                                          const std::vector<int>& zooms, int noZoom,
                                          const FloatRegion& before, const FloatRegion& now, int zoom) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < lats.size(); ++i) {
    // A place counts only if its zoom is at or below the current zoom.
    if (zooms[i] == noZoom || zooms[i] > zoom) continue;
    // A place enters when it is inside the new view but not the old one. NaN or infinite
    // coordinates fail both contains checks.
    if (now.contains(lats[i], lons[i]) && !before.contains(lats[i], lons[i]))
      out.push_back(static_cast<std::uint32_t>(i));
  }
  // Indices come out ascending, and the tests compare whole vectors, so entering must produce the
  // same order.
  return out;
}

TEST(PlaceCells, FindExactlyThePlacesThatEnteredTheView) {
  // Marks places with no zoom; it is above every zoom used.
  constexpr int kNoZoom = 1000;
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> lat(43.5f, 48.5f), lon(20.0f, 30.0f);
  std::uniform_int_distribution<int> zoom(3, 14);
  std::vector<float> lats, lons;
  std::vector<int> zooms;
  for (int i = 0; i < 6000; ++i) {
    // Every fifth place on a coarse lattice, so that places sit exactly on the regions' edges.
    lats.push_back(i % 5 ? lat(rng) : 44.0f + static_cast<float>(i % 40) * 0.1f);
    lons.push_back(i % 5 ? lon(rng) : 21.0f + static_cast<float>(i % 70) * 0.1f);
    // Every 17th place has no zoom.
    zooms.push_back(i % 17 ? zoom(rng) : kNoZoom);
  }
  // Places with non-finite coordinates must never be reported.
  lats[3] = NAN;
  lons[4] = NAN;
  lats[6] = INFINITY;
  lons[7] = -INFINITY;
  PlaceCells cells;
  buildOver(cells, lats, lons, zooms, kNoZoom);

  struct Move {
    const char* name;
    double north, west, dLat, dLon;  // the previous view's corner and the pan
    double height, width;
  } moves[] = {
      {"a few points east", 47.0, 23.0, 0, 0.09, 4.3, 3.5},
      {"a few points south-west", 47.0, 23.0, -0.05, -0.09, 4.3, 3.5},
      {"north only", 46.0, 22.0, 0.2, 0, 1.0, 1.0},
      {"south only", 46.0, 22.0, -0.2, 0, 1.0, 1.0},
      {"a few points south-east", 46.5, 25.0, -0.07, 0.11, 2.0, 1.5},
      {"onto a lattice line", 46.05, 22.05, 0.05, 0.05, 1.0, 1.0},
      {"not moved", 46.0, 24.0, 0, 0, 2.0, 2.0},
      {"further than the view is wide", 46.0, 21.0, -1.5, 4.0, 1.0, 1.0},
      {"off every place", 46.0, 24.0, 10, 10, 1.0, 1.0},
      {"from off every place", 60.0, 50.0, -14, -26, 2.0, 2.0},
      {"the whole country", 48.5, 20.0, 0.01, 0.01, 5.0, 10.0},
  };
  for (const auto& m : moves) {
    for (int z : {3, 7, 10, 14}) {
      // FloatRegion takes north, west, south, east.
      FloatRegion before(m.north, m.west, m.north - m.height, m.west + m.width);
      FloatRegion now(m.north + m.dLat, m.west + m.dLon, m.north + m.dLat - m.height,
                      m.west + m.dLon + m.width);
      std::vector<std::uint32_t> found;
      cells.entering(before, now, z, found);
      EXPECT_EQ(found, enteringByHand(lats, lons, zooms, kNoZoom, before, now, z))
          << m.name << ", zoom " << z;
    }
  }
  // A region turned inside out holds nothing: before it, every place of the new view enters;
  // after it, none does.
  FloatRegion none(45.0, 26.0, 46.0, 25.0), view(46.0, 24.0, 45.0, 25.5);
  std::vector<std::uint32_t> found;
  cells.entering(none, view, 14, found);
  EXPECT_EQ(found, enteringByHand(lats, lons, zooms, kNoZoom, none, view, 14));
  // An inside-out before region contains nothing, so every qualifying place in view enters.
  EXPECT_FALSE(found.empty());
  // Cleared before reuse so that the second answer is checked on its own.
  found.clear();
  cells.entering(view, none, 14, found);
  // An inside-out now region contains nothing, so nothing can enter.
  EXPECT_TRUE(found.empty());
}

TEST(PlaceCells, RandomPansAgreeWithAPlaceByPlaceCheck) {
  constexpr int kNoZoom = 1000;
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> lat(43.5f, 48.5f), lon(20.0f, 30.0f);
  std::uniform_int_distribution<int> zoom(5, 13);
  // One set of cells built again over each set of places, more and fewer than before.
  PlaceCells cells;
  // The counts drop to 1 and 0 and then rise again, so each rebuild follows a different size.
  for (int count : {3000, 40, 1, 0, 500}) {
    std::vector<float> lats, lons;
    std::vector<int> zooms;
    for (int i = 0; i < count; ++i) {
      lats.push_back(lat(rng));
      lons.push_back(lon(rng));
      zooms.push_back(zoom(rng));
    }
    buildOver(cells, lats, lons, zooms, kNoZoom);
    // Sizes can be 0, which gives regions of zero height or width.
    std::uniform_real_distribution<double> northOf(43.0, 49.0), westOf(19.0, 31.0), size(0.0, 3.0),
        pan(-0.5, 0.5);
    for (int q = 0; q < 200; ++q) {
      double north = northOf(rng), west = westOf(rng);
      double height = size(rng), width = size(rng);
      // Every third pan keeps the latitude and every other pan keeps the longitude, so pans along
      // a single axis occur.
      double dLat = q % 3 ? pan(rng) : 0, dLon = q % 2 ? pan(rng) : 0;
      FloatRegion before(north, west, north - height, west + width);
      FloatRegion now(north + dLat, west + dLon, north + dLat - height, west + dLon + width);
      int z = zoom(rng);
      std::vector<std::uint32_t> found;
      cells.entering(before, now, z, found);
      ASSERT_EQ(found, enteringByHand(lats, lons, zooms, kNoZoom, before, now, z))
          << count << " places, pan " << q;
    }
  }
}

}  // namespace
