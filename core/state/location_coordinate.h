#pragma once

// A camera target for the map: where a place lies and how close to look at it. The place detail
// queues one in TKLocationsMutableArray::coordinateToZoomTo when a member asks to see a place on
// the map; the map reads the three numbers to move its camera. It answers "longitude",
// "latitude" and "zoom" by key like any record, so it travels inside the shared lists.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tk {

class TKLocationCoordinate : public fm::Object {
 public:
  TKLocationCoordinate() = default;
  TKLocationCoordinate(float longitude, float latitude, float zoom)
      : longitude_(longitude), latitude_(latitude), zoom_(zoom) {}

  float longitude() const { return longitude_; }
  void setLongitude(float v) { longitude_ = v; }
  float latitude() const { return latitude_; }
  void setLatitude(float v) { latitude_ = v; }
  float zoom() const { return zoom_; }
  void setZoom(float v) { zoom_ = v; }

  fm::Value valueForKey(std::string_view key) const override;
  std::vector<std::string> keys() const override { return {"longitude", "latitude", "zoom"}; }

  // A place's position ("gps_long", "gps_lat" read as numbers from their texts) and its
  // "zoom_level" as a whole number.
  static std::shared_ptr<TKLocationCoordinate> fromRecord(const fm::Value& record);

 private:
  float longitude_ = 0;
  float latitude_ = 0;
  float zoom_ = 0;
};

}  // namespace tk
