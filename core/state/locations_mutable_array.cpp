#include "core/state/locations_mutable_array.h"

namespace tk {

// Function-local statics: made on first use, once, thread-safely, and never replaced.
SharedList& TKLocationsMutableArray::locationsArray() {
  static SharedList list;
  return list;
}

SharedList& TKLocationsMutableArray::friendsArray() {
  static SharedList list;
  return list;
}

SharedList& TKLocationsMutableArray::searchedLocationsArray() {
  static SharedList list;
  return list;
}

SharedList& TKLocationsMutableArray::locationsType() {
  static SharedList list;
  return list;
}

SharedList& TKLocationsMutableArray::searchString() {
  static SharedList list;
  return list;
}

SharedList& TKLocationsMutableArray::coordinateToZoomTo() {
  static SharedList list;
  return list;
}

SharedList& TKLocationsMutableArray::dummyForCrapWork() {
  static SharedList list;
  return list;
}

}  // namespace tk
