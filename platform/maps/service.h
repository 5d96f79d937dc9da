#pragma once

// The map service key. The component accepts it once, before the first map is made; a map
// made without it fails with an error that says so. The key is never written anywhere.

#include <string>

namespace fm::maps {

// Returns whether the key was taken: an empty key, a second key and a key handed over after a
// map exists are refused and change nothing.
bool provideServiceKey(const std::string& key);
bool hasServiceKey();

// Tests: forget the key and the count of maps made, as at process start.
void resetServiceForTesting();

namespace detail {
// Called by every map as it is made; false when there is no key yet.
bool registerMapCreation();
}  // namespace detail

}  // namespace fm::maps
