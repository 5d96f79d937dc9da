#include "core/state/location_coordinate.h"

namespace tk {

fm::Value TKLocationCoordinate::valueForKey(std::string_view key) const {
  if (key == "longitude") return longitude_;
  if (key == "latitude") return latitude_;
  if (key == "zoom") return zoom_;
  return {};
}

std::shared_ptr<TKLocationCoordinate> TKLocationCoordinate::fromRecord(const fm::Value& record) {
  return std::make_shared<TKLocationCoordinate>(static_cast<float>(record["gps_long"].doubleValue()),
                                                static_cast<float>(record["gps_lat"].doubleValue()),
                                                static_cast<float>(record["zoom_level"].intValue()));
}

}  // namespace tk
