#pragma once

// Keyed archives of lists: a list to data and back, in our own documented, stable format (see
// archive.cpp). It keeps texts, integers, floating point, booleans, null, dates, data and nested
// lists and dictionaries.

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm::archive {

Bytes archiveList(const Value& list);
// The list back; data that does not decode (or does not hold a list) gives an empty list.
Value unarchiveList(const Bytes& data);
// The same, telling damaged data (an error saying why) apart from an archived empty list.
Result<Value> decodeList(const Bytes& data);

}  // namespace fm::archive
