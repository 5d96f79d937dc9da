#pragma once

// A places reply applied to the local store: what the places list, the map and the place detail
// do with every reply that carries places. Call it off the main queue (it writes the store).

#include "platform/foundation/value.h"

namespace tk {

// Each element of the reply's "locations" list, in order, becomes a place dictionary that
// updates the stored place with its "id" or is inserted (and appended to the process-wide
// places list). A reply without a "locations" list stores nothing. Answers how many elements
// were applied.
int updateLocationsFromReply(const fm::Value& reply);

}  // namespace tk
