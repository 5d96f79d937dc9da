#include "members/info_pages/notification_view_controller.h"

namespace tk {

std::shared_ptr<TKNotificationViewController> TKNotificationViewController::initWithNibName(const std::string& nibName) {
  return std::make_shared<TKNotificationViewController>(nibName);
}

TKNotificationViewController::TKNotificationViewController(std::string nibName) : ViewController(std::move(nibName)) {}

}  // namespace tk
