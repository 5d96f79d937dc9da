#pragma once

// The about page: what the application is and who makes it.

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tk {

class TKAboutPageViewController : public fm::ui::ViewController {
 public:
  static std::shared_ptr<TKAboutPageViewController> initWithNibName(const std::string& nibName = "TKAboutPageViewController");
  explicit TKAboutPageViewController(std::string nibName);

  std::string kind() const override { return "TKAboutPageViewController"; }
};

}  // namespace tk
