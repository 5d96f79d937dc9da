#pragma once

// The process-wide lists that the map, the lists, the finders and the member page share. Each is
// made empty on first use (once only, safe if two threads ask at once), lives to the end of the
// process and is never replaced, only changed in place; each has its own lock (see SharedList).

#include <string>
#include <vector>

#include "core/state/shared_list.h"

namespace tk {

class TKLocationsMutableArray {
 public:
  TKLocationsMutableArray() = delete;

  // Every known place (stored records and dictionaries read by the same keys).
  static SharedList& locationsArray();
  // The keys of a place that the map reads on every refresh: the load keeps a copy of them
  // beside the list (SharedList::keyColumns).
  static const std::vector<std::string>& placeMapKeys();
  // Every known member.
  static SharedList& friendsArray();
  // Kept for completeness; nothing reaches it.
  static SharedList& searchedLocationsArray();
  // The type names selected in the place finder.
  static SharedList& locationsType();
  // The current search text, at most one element; empty means no text.
  static SharedList& searchString();
  // The pending camera target of the map, at most one element.
  static SharedList& coordinateToZoomTo();
  // Kept for completeness; nothing reaches it.
  static SharedList& dummyForCrapWork();
};

}  // namespace tk
