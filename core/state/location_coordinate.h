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
};

}  // namespace tk
