#pragma once

// Keeps the markers of the main map in step with what the camera shows, the place types
// selected in the place finder and the search text; shows one place alone when the place
// detail asks for it. Runs on the main queue.
//
// The refresh avoids rebuilding: a marker whose place still qualifies stays untouched, only
// markers that stop qualifying are taken off, and new markers are made only for places whose
// position has none yet. The places' coordinates, zoom levels, types and text matches are
// read once and kept; they are read again for a place whose record at that index of the
// places list changes, for every place when the places' last-update date changes (every import
// of places into the store ends by setting it), and the text matches again when the text
// changes.

#include "platform/maps/map_view.h"

namespace tk {

class TKMapMarker {
 public:
  TKMapMarker() = delete;
  // Brings the markers of `map` and ZPTManager's mapMarkers up to date. The corners of the
  // region seen at the previous refresh take no part in the result. A map of nothing changes
  // nothing.
  static void addMarkersToMap(const fm::maps::MapViewRef& map, fm::maps::Coordinate oldNW,
                              fm::maps::Coordinate oldSE);

  // The markers now in ZPTManager's mapMarkers, as markers.
  static std::vector<fm::maps::MarkerRef> currentMarkers();
  // Tests: forget what was read of the places (as at process start).
  static void resetForTesting();
};

}  // namespace tk
