#pragma once

// The notification-settings page of the account menu: what the member is notified of and where
// the notifications are read. Its whole content comes from its interface resource.

#include <memory>
#include <string>

#include "members/info_pages/info_page.h"

namespace tk {

class TKNotificationViewController : public TKInfoPageViewController {
 public:
  static constexpr const char* kTitle = "Opțiuni notificări";

  static std::shared_ptr<TKNotificationViewController> initWithNibName(
      const std::string& nibName = "TKNotificationViewController");
  explicit TKNotificationViewController(std::string nibName);

  std::string kind() const override { return "TKNotificationViewController"; }

  // Only the account menu opens this page: back always returns to the open drawer.
  void backButtonPressed() override;
};

}  // namespace tk
