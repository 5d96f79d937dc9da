#pragma once

// Interface resources: named layouts that make a set of top-level objects for an owner and
// connect them (outlets of the owner and of the objects, actions, tags). Each resource is a
// builder function registered under its name by the code that owns the layout; loading a
// resource runs its builder with the owner and answers the top-level objects in order.
//
// Builders may create non-view objects too (anything derived from InterfaceObject) and wire
// them to the owner.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/object.h"

namespace fm::ui {

using TopLevelObjects = std::vector<InterfaceObjectRef>;
using InterfaceBuilder = std::function<TopLevelObjects(const InterfaceObjectRef& owner)>;

void registerInterface(const std::string& name, InterfaceBuilder builder);
bool hasInterface(const std::string& name);
// Runs the builder of `name`; nothing (and a console line) when no resource has that name.
std::optional<TopLevelObjects> loadInterface(const std::string& name, const InterfaceObjectRef& owner);

// The first top-level object of type T, or nullptr.
template <class T>
std::shared_ptr<T> firstOfType(const TopLevelObjects& objects) {
  for (const auto& o : objects)
    if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
  return nullptr;
}

}  // namespace fm::ui
