#pragma once

// The places list tab: the second tab of the root. Made once at start-up inside a navigation controller.

#include <memory>
#include <string>

#include "platform/ui/table_view.h"

namespace tk {

class TKLocationsTableViewController : public fm::ui::TableViewController {
 public:
  // The drawer bar buttons, title view, title and tab image are set here.
  static std::shared_ptr<TKLocationsTableViewController> init();
  TKLocationsTableViewController();

  std::string kind() const override { return "TKLocationsTableViewController"; }

  void setupMenuBarButtonItems();
  void leftSideMenuButtonPressed();
  void rightSideMenuButtonPressed();
};

}  // namespace tk
