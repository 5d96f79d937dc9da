#pragma once

// The place finder: the one panel of the left drawer while the map or the places list shows.
// There is one per process, made on first use.

#include <memory>

#include "platform/ui/table_view.h"

namespace tk {

class TKLocationFinderViewController : public fm::ui::TableViewController {
 public:
  explicit TKLocationFinderViewController(fm::ui::TableViewStyle style);
  std::string kind() const override { return "TKLocationFinderViewController"; }
};

class TKSideMenuManager {
 public:
  TKSideMenuManager() = delete;
  // The one place finder, plain style, made at the first call (safe if two threads ask).
  static std::shared_ptr<TKLocationFinderViewController> sharedLocationManager();
};

}  // namespace tk
