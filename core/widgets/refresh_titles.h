#pragma once

// The titles of the pull-to-refresh control that the places, members and notifications lists
// share: an invitation until the first pull, then the time of the last pull.

#include <string>

#include "platform/foundation/value.h"

namespace tk {

inline constexpr const char* kPullToRefreshTitle = "Trage pentru a updata.";

// "Ultimul update  " (two spaces) and the time, "MMM d, h:mm a" in the phone's locale and zone.
std::string lastUpdateTitle(fm::Date pulledAt);

}  // namespace tk
