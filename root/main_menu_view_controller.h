#pragma once

// The root of the application, built once: a side-drawer container whose centre is a tab bar
// of four tabs (map, places list, add place, members), each in a navigation controller, with
// the place finder as the left drawer and the account menu as the right drawer. It is where the
// screens of every subsystem are put together, so it stands above them all; the application
// delegate of the core gets it handed in.

#include <memory>

#include "platform/drawer/drawer_container.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

namespace tk {

class TKMainMenuViewController {
 public:
  TKMainMenuViewController() = delete;

  // Builds the root at the first call and keeps it in ZPTManager mainTabMenu; every later call
  // returns that same container.
  static std::shared_ptr<fm::drawer::DrawerContainer> initMainMenuController();
  static std::shared_ptr<fm::ui::NavigationController> navigationControllerWithViewController(
      fm::ui::ViewControllerRef controller);
};

// A new application delegate whose launch installs this root, for the host to launch the
// application with.
std::shared_ptr<fm::ui::ApplicationDelegate> makeApplicationDelegate();

}  // namespace tk
