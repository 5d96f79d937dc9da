#include "core/state/locations_mutable_array.h"

namespace tk {

namespace {

// A list that is made on first use (once, thread-safely, as a function-local static) and never
// destroyed: import and search work runs on worker threads that are never joined, and may still
// touch the lists while the process exits and its statics are torn down.
union Forever {
  SharedList list;
  Forever() : list() {}
  ~Forever() {}
};

}  // namespace

SharedList& TKLocationsMutableArray::locationsArray() {
  static Forever forever;
  return forever.list;
}

const std::vector<std::string>& TKLocationsMutableArray::placeMapKeys() {
  static const std::vector<std::string> keys{"type_name", "pin", "gps_lat", "gps_long", "zoom_level"};
  return keys;
}

SharedList& TKLocationsMutableArray::friendsArray() {
  static Forever forever;
  return forever.list;
}

SharedList& TKLocationsMutableArray::searchedLocationsArray() {
  static Forever forever;
  return forever.list;
}

SharedList& TKLocationsMutableArray::locationsType() {
  static Forever forever;
  return forever.list;
}

SharedList& TKLocationsMutableArray::searchString() {
  static Forever forever;
  return forever.list;
}

SharedList& TKLocationsMutableArray::coordinateToZoomTo() {
  static Forever forever;
  return forever.list;
}

SharedList& TKLocationsMutableArray::dummyForCrapWork() {
  static Forever forever;
  return forever.list;
}

}  // namespace tk
