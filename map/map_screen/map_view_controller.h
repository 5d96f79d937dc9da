#pragma once

// The map tab: the first tab of the root. Made once at start-up inside a navigation controller.

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tk {

class TKMapViewController : public fm::ui::ViewController {
 public:
  // The title view, title, tab image and drawer bar buttons are set here.
  static std::shared_ptr<TKMapViewController> initWithNibName(const std::string& nibName);
  explicit TKMapViewController(std::string nibName);

  std::string kind() const override { return "TKMapViewController"; }
  // The screen makes its own view; it loads no interface resource.
  void loadView() override;

  // The right button always; the left one only outside the visiting mode.
  void setupMenuBarButtonItems();
  void leftSideMenuButtonPressed();
  void rightSideMenuButtonPressed();
};

}  // namespace tk
