#pragma once

// The place attributes that the map's text search looks into.

#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tk {

class TKLocationInfo {
 public:
  TKLocationInfo() = delete;
  // The 53 searchable keys, in search order, as a new list of texts.
  static fm::Value keys();
  // The same keys without making a list (the search reads them on every refresh).
  static const std::vector<std::string>& keyNames();
};

}  // namespace tk
