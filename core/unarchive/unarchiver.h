#pragma once

// Lists kept as keyed archives (the stored photo, video, comment and medal lists) read back.

#include "platform/foundation/value.h"

namespace tk {

// The archived list as a new list of its own, which the caller may change freely; an empty new
// list when the data does not decode to a list, and for anything that is not data.
fm::Value unarchiveToArray(const fm::Value& data);
fm::Value unarchiveToArray(const fm::Bytes& data);

// A list value of a record as a list: a plain list as it is (a member first received in this run,
// the signed-in member's record), archived data decoded, anything else an empty list.
fm::Value listFromRecordValue(const fm::Value& value);

}  // namespace tk
