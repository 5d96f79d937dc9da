#pragma once

// The add-place tab: the third tab of the root. Made once at start-up inside a navigation
// controller; it has no drawer bar buttons.

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tk {

class TKAddLocationsViewController : public fm::ui::ViewController {
 public:
  // The title view, title and tab image are set here.
  static std::shared_ptr<TKAddLocationsViewController> initWithNibName(const std::string& nibName);
  explicit TKAddLocationsViewController(std::string nibName);

  std::string kind() const override { return "TKAddLocationsViewController"; }
};

}  // namespace tk
