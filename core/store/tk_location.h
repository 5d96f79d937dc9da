#pragma once

// The stored place: a record of the entity "TKLocation", read by key like any record, with
// getters for the attributes that every place has.

#include <cstdint>
#include <string>

#include "platform/store/stored_object.h"

namespace tk {

class TKLocation : public fm::store::StoredObject {
 public:
  using StoredObject::StoredObject;

  std::int64_t id() const { return valueForKey("id").intValue(); }
  std::string name() const { return std::string(valueForKey("name").text()); }
  std::string type_name() const { return std::string(valueForKey("type_name").text()); }
  std::string pin() const { return std::string(valueForKey("pin").text()); }
  std::string gps_lat() const { return std::string(valueForKey("gps_lat").text()); }
  std::string gps_long() const { return std::string(valueForKey("gps_long").text()); }
  std::int64_t zoom_level() const { return valueForKey("zoom_level").intValue(); }
  std::int64_t views() const { return valueForKey("views").intValue(); }
  std::string informatii_generale() const { return std::string(valueForKey("informatii_generale").text()); }
  // Keyed archives of lists (read them with unarchiveToArray).
  fm::Value movies() const { return valueForKey("movies"); }
  fm::Value images() const { return valueForKey("images"); }
  fm::Value largeimages() const { return valueForKey("largeimages"); }
  fm::Value last_comments() const { return valueForKey("last_comments"); }
};

}  // namespace tk
