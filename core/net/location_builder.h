#pragma once

// Reply parsing: strict JSON whose root is an object or an array.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/location_json.h"
#include "core/net/server_reply.h"
#include "platform/foundation/result.h"

namespace tk {

using LocationJsonList = std::vector<std::shared_ptr<TKLocationJson>>;

class TKLocationBuilder {
 public:
  // The parsed root, or the parse error.
  static fm::Result<ServerReply> userFromJSON(const std::string& data);
  // The root's "locations" list as models, in order. Elements that are not dictionaries carry
  // no place and are skipped; a missing or mistyped "locations" gives an empty list.
  static fm::Result<LocationJsonList> locationsFromJSON(const std::string& data);
  // The root's "users" value, unchanged (absent when there is none).
  static fm::Result<fm::Value> friendsFromJSON(const std::string& data);
};

}  // namespace tk
