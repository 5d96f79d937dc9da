/*
 * Publishes the latest add-place screen's state under the host's "addPlace" key, registered once;
 * the key reads null while no screen exists.
 */
#include "platform/automation/registry.h"
#include "submission/add_location/add_locations_view_controller.h"

namespace tk {

void registerAddPlaceAutomation() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  fm::automation::registerStateKey("addPlace", [] {
    auto screen = TKAddLocationsViewController::current();
    return screen ? screen->stateValue() : fm::Value::null();
  });
}

}  // namespace tk
