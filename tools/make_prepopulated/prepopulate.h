#pragma once

// The shipped store, made from a places reply and a members reply.

#include <string>

#include "platform/foundation/result.h"

namespace tk {

struct PrepopulatedCounts {
  long long places = 0;
  long long members = 0;
};

// Imports every element of the places reply ({"locations": [...]}) and of the members reply
// ({"users": [...]}) through TKCoreData, exactly as the application stores server replies, into
// a new store, and installs it at `outPath` in one step as a single self-contained file (no
// write-ahead log beside it). A reply file that does not exist adds nothing; one that is not
// JSON, or has no list where the list belongs, is an error and `outPath` stays as it was.
fm::Result<PrepopulatedCounts> makePrepopulatedStore(const std::string& placesPath,
                                                     const std::string& membersPath,
                                                     const std::string& outPath);

}  // namespace tk
