#include "core/state/location_coordinate.h"

namespace tk {

fm::Value TKLocationCoordinate::toValue() const {
  return fm::Value::dict({{"longitude", static_cast<double>(longitude)},
                          {"latitude", static_cast<double>(latitude)},
                          {"zoom", static_cast<double>(zoom)}});
}

std::optional<TKLocationCoordinate> TKLocationCoordinate::fromValue(const fm::Value& v) {
  if (!v.isRecord()) return std::nullopt;
  fm::Value lon = v["longitude"], lat = v["latitude"], zoom = v["zoom"];
  if (!lon.isNumber() || !lat.isNumber() || !zoom.isNumber()) return std::nullopt;
  return TKLocationCoordinate{static_cast<float>(lon.doubleValue()), static_cast<float>(lat.doubleValue()),
                              static_cast<float>(zoom.doubleValue())};
}

TKLocationCoordinate TKLocationCoordinate::fromRecord(const fm::Value& record) {
  return {static_cast<float>(record["gps_long"].doubleValue()), static_cast<float>(record["gps_lat"].doubleValue()),
          static_cast<float>(record["zoom_level"].intValue())};
}

}  // namespace tk
