#pragma once

// The common root of what interface resources create and connect: views, view controllers and
// the application's own non-view objects that a resource may hold (a detector wired to its
// owner). Resource builders hand their top-level objects back as this type and readers cast
// them to what they expect.

#include <memory>

namespace fm::ui {

class InterfaceObject {
 public:
  virtual ~InterfaceObject() = default;
};
using InterfaceObjectRef = std::shared_ptr<InterfaceObject>;

}  // namespace fm::ui
