/*
 * Reads "views" as a 64-bit integer and clamps it to 0..INT_MAX, so -5 shows as 0.
 */
#include "map/place_cell/view_count.h"

#include <algorithm>
#include <limits>

namespace tk {

int viewCount(const fm::Value& record) {
  const long long views = record["views"].intValue();
  return static_cast<int>(std::clamp<long long>(views, 0, std::numeric_limits<int>::max()));
}

}  // namespace tk
