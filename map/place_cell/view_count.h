#pragma once

// How many times a place was seen, as its row, its page and the map's callout show it.

#include "platform/foundation/value.h"

namespace tk {

// The record's "views" as a count a member can read: a number beyond what a row's counter holds
// (a server sending 1e300, or a count that overflowed) shows as the largest count, never as a
// negative one; a negative or unreadable "views" shows as 0. Every screen shows the same number.
int viewCount(const fm::Value& record);

}  // namespace tk
