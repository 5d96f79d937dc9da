#include "members/info_pages/about_page_view_controller.h"

#include "members/info_pages/info_pages_layouts.h"
#include "platform/ui/navigation_controller.h"

namespace tk {

std::shared_ptr<TKAboutPageViewController> TKAboutPageViewController::initWithNibName(const std::string& nibName) {
  auto page = std::make_shared<TKAboutPageViewController>(nibName);
  page->setupMenuBarButtonItems();
  return page;
}

TKAboutPageViewController::TKAboutPageViewController(std::string nibName)
    : TKInfoPageViewController(std::move(nibName), kTitle) {
  declareInfoPagesLayouts();
}

// Opened from the menu the button would do nothing, so it is not offered there.
void TKAboutPageViewController::viewWillAppear(bool animated) {
  TKInfoPageViewController::viewWillAppear(animated);
  if (backToLoginVC) backToLoginVC->setHidden(isOpenedFromMenu());
}

void TKAboutPageViewController::loadLoginPageVC() {
  if (isOpenedFromMenu()) return;
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace tk
