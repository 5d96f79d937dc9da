/*
 * Lays out the about page and handles its return button. The maker attaches the back arrow once
 * the page is held by a shared_ptr. viewWillAppear hides the sign-in button when the menu opened
 * the page, then asks for a layout. layoutPage centres logo, text and button down the scroll view,
 * shrinking the logo before anything has to scroll.
 */
#include "members/info_pages/about_page_view_controller.h"

#include <algorithm>
#include <cmath>

#include "members/info_pages/info_pages_layouts.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"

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
  // Hiding happens before the layout request, because layoutPage leaves out the button's gap and
  // height when it is hidden.
  if (backToLoginVC) backToLoginVC->setHidden(isOpenedFromMenu());
  if (auto page = viewIfLoaded()) page->setNeedsLayout();
}

void TKAboutPageViewController::viewDidLayoutSubviews() { layoutPage(); }

void TKAboutPageViewController::layoutPage() {
  auto page = std::dynamic_pointer_cast<fm::ui::ScrollView>(viewIfLoaded());
  // Nothing is laid out until the scroll view and both logo and text exist.
  if (!page || !logoView || !aboutText) return;
  const fm::ui::Size size = page->bounds().size;
  const double textWidth = aboutText->frame().width();
  // A height of 0 asks for the height the text needs at its current width, rounded up to whole
  // points.
  const double textHeight = std::ceil(aboutText->sizeThatFits({textWidth, 0}).height);
  const bool withButton = backToLoginVC && !backToLoginVC->isHidden();
  const double below = withButton ? kGap + backToLoginVC->frame().height() : 0;
  const double room = size.height - (kMargin + kGap + textHeight + below + kMargin);
  // Worked example: a height of 480, text 250 and button 40 leave room = 480 − 350 = 130, clamped
  // to 100; with text 320, room is 60, raised to 64, and the surplus scrolls.
  const double logo = std::clamp(room, kSmallestLogoSide, kLogoSide);

  double y = kMargin;
  logoView->setFrame({(size.width - logo) / 2, y, logo, logo});
  y += logo + kGap;
  aboutText->setFrame({(size.width - textWidth) / 2, y, textWidth, textHeight});
  y += textHeight;
  if (withButton) {
    fm::ui::Rect button = backToLoginVC->frame();
    y += kGap;
    backToLoginVC->setFrame({(size.width - button.width()) / 2, y, button.width(), button.height()});
    y += button.height();
  }
  // The content height ends one margin below the last item, so the page scrolls only when the
  // items overflow.
  page->setContentSize({size.width, y + kMargin});
}

void TKAboutPageViewController::loadLoginPageVC() {
  // When the menu opened the page this is the stack's root, so there is nothing to pop.
  if (isOpenedFromMenu()) return;
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace tk
