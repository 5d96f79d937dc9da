#pragma once

// The notification-settings page of the account menu.

#include <memory>
#include <string>

#include "platform/ui/view_controller.h"

namespace tk {

class TKNotificationViewController : public fm::ui::ViewController {
 public:
  static std::shared_ptr<TKNotificationViewController> initWithNibName(const std::string& nibName = "TKNotificationViewController");
  explicit TKNotificationViewController(std::string nibName);

  std::string kind() const override { return "TKNotificationViewController"; }
};

}  // namespace tk
