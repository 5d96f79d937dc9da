#include "members/info_pages/info_page.h"

#include "members/account_area/account_area.h"
#include "platform/ui/navigation_controller.h"

namespace tk {

TKInfoPageViewController::TKInfoPageViewController(std::string nibName, std::string pageTitle)
    : ViewController(std::move(nibName)), pageTitle_(std::move(pageTitle)) {}

void TKInfoPageViewController::setupMenuBarButtonItems() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  navigationItem().setLeftBarButtonItems({backArrowBarButtonItem([weak] {
    if (auto page = std::dynamic_pointer_cast<TKInfoPageViewController>(weak.lock())) page->backButtonPressed();
  })});
}

void TKInfoPageViewController::backButtonPressed() { goBack(); }

void TKInfoPageViewController::viewWillAppear(bool) {
  showOpaqueNavigationBar(*this);
  navigationItem().setTitle(pageTitle_);
}

void TKInfoPageViewController::viewWillDisappear(bool) { hideNavigationBar(*this); }

bool TKInfoPageViewController::isOpenedFromMenu() const {
  auto navigation = navigationController();
  return !navigation || navigation->viewControllers().empty() || navigation->viewControllers().front().get() == this;
}

// The sign-in status cannot tell the two uses apart: the sign-in screen also shows while a
// visiting member is signed in (the map's reminder brings it up), and a page pushed there must
// return to it rather than dismiss it.
void TKInfoPageViewController::goBack() {
  if (isOpenedFromMenu()) {
    returnToAccountMenu(*this);
    return;
  }
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace tk
