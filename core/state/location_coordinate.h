#pragma once

// A camera target that the place detail's see-on-map queues for the map: longitude, latitude and
// zoom, single precision as the detail reads them from the place. It travels through
// TKLocationsMutableArray::coordinateToZoomTo as a dictionary with the keys "longitude",
// "latitude" and "zoom".

#include <optional>

#include "platform/foundation/value.h"

namespace tk {

struct TKLocationCoordinate {
  float longitude = 0;
  float latitude = 0;
  float zoom = 0;

  fm::Value toValue() const;
  // Nothing unless `v` is a record holding the three numbers.
  static std::optional<TKLocationCoordinate> fromValue(const fm::Value& v);
  // A place's position ("gps_long", "gps_lat" read as numbers from their texts) and its
  // "zoom_level" as a whole number.
  static TKLocationCoordinate fromRecord(const fm::Value& record);
};

}  // namespace tk
