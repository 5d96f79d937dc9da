/*
 * Builds the notification-settings page through initWithNibName, which adds the menu bar buttons
 * once the page is shared, and sends its back button to the account menu.
 */
#include "members/info_pages/notification_view_controller.h"

#include "members/account_area/account_area.h"
#include "members/info_pages/info_pages_layouts.h"

namespace tk {

std::shared_ptr<TKNotificationViewController> TKNotificationViewController::initWithNibName(const std::string& nibName) {
  auto page = std::make_shared<TKNotificationViewController>(nibName);
  page->setupMenuBarButtonItems();
  return page;
}

TKNotificationViewController::TKNotificationViewController(std::string nibName)
    : TKInfoPageViewController(std::move(nibName), kTitle) {
  // Registers the info-page layouts before this page can load its resource.
  declareInfoPagesLayouts();
}

void TKNotificationViewController::backButtonPressed() { returnToAccountMenu(*this); }

}  // namespace tk
