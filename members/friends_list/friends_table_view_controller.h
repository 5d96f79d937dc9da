#pragma once

// The members tab: the fourth tab of the root. Made once at start-up inside a navigation controller.

#include <memory>
#include <string>

#include "platform/ui/table_view.h"

namespace tk {

class TKFriendsTableViewController : public fm::ui::TableViewController {
 public:
  // The drawer bar buttons, title view, title and tab image are set here.
  static std::shared_ptr<TKFriendsTableViewController> init();
  TKFriendsTableViewController();

  std::string kind() const override { return "TKFriendsTableViewController"; }

  void setupMenuBarButtonItems();
  void leftSideMenuButtonPressed();
  void rightSideMenuButtonPressed();
};

}  // namespace tk
