#pragma once

// One element of a places reply turned into the place dictionary that TKCoreData stores.

#include <optional>

#include "platform/foundation/value.h"

namespace tk {

// A record's "id" as the exact integer that matches it with its stored record: a JSON integer,
// or a text that is wholly one ("12", "-3"). Anything else — 1.5, "12abc", " 12", a null, a list
// — gives nothing: read loosely it would name another record ("1.5" place 1) and overwrite it.
std::optional<long long> exactId(const fm::Value& id);

// A new dictionary with exactly these keys: "gps_long", "gps_lat", "type_name", "pin", "name",
// "informatii_specifice" and "informatii_generale" as received (left out when the element lacks
// them); "id" as its exact integer (see exactId); "views" and "zoom_level" (from "zoom") as
// integers (a number truncated, a text read from its leading digits, anything else 0); "movies", "images", "largeimages" and
// "last_comments" as keyed archives of their lists (absent or null lists as empty ones).
//
// An element that is not a dictionary, or whose "id" is not an exact integer other than 0, gives
// nothing (absent), with a console line: it is skipped rather than stored under a made-up id.
fm::Value locationRecordFromReplyItem(const fm::Value& item);

}  // namespace tk
