#pragma once

// One element of a places reply turned into the place dictionary that TKCoreData stores.

#include "platform/foundation/value.h"

namespace tk {

// A new dictionary with exactly these keys: "gps_long", "gps_lat", "type_name", "pin", "name",
// "informatii_specifice" and "informatii_generale" as received (left out when the element lacks
// them); "id", "views" and "zoom_level" (from "zoom") as integers (a number truncated, a text
// read from its leading digits, anything else 0); "movies", "images", "largeimages" and
// "last_comments" as keyed archives of their lists (absent or null lists as empty ones).
//
// An element that is not a dictionary gives nothing (absent), with a console line. An "id" that
// is a list or a dictionary is kept as it is, so that updateLocation refuses the element rather
// than store it under a made-up id.
fm::Value locationRecordFromReplyItem(const fm::Value& item);

}  // namespace tk
