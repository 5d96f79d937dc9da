#pragma once

// Where the one place finder of the process comes from.

#include <memory>

#include "map/finder/location_finder_view_controller.h"

namespace tk {

class TKSideMenuManager {
 public:
  TKSideMenuManager() = delete;
  // The one place finder, plain style, made at the first call (safe if two threads ask).
  static std::shared_ptr<TKLocationFinderViewController> sharedLocationManager();
};

}  // namespace tk
