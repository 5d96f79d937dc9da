/*
 * Gives the account pages their ways in and out. presentAccountPage wraps a page in a new
 * navigation controller, queues a window slide from the left and presents without animation.
 * returnToAccountMenu clears ZPTManager's close-right-menu flag, queues a slide from the right and
 * dismisses. In both, the transition is added before the presentation or dismissal, so the slide
 * covers the change. The remaining helpers make the back-arrow item and show or hide a screen's
 * navigation bar.
 */
#include "members/account_area/account_area.h"

#include "core/state/zpt_manager.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace tk {

void presentAccountPage(fm::ui::ViewController& presenter, fm::ui::ViewControllerRef page) {
  auto navigation = std::make_shared<fm::ui::NavigationController>(std::move(page));
  addWindowPushTransition(presenter, fm::ui::TransitionSubtype::FromLeft);
  presenter.present(navigation, false);
}

void returnToAccountMenu(fm::ui::ViewController& page) {
  // With the flag false, the drawer stays open once the page is gone. logoutUser sets it the other
  // way.
  ZPTManager::sharedManager().setIsTimeToCloseRightMenuViewController(false);
  addWindowPushTransition(page, fm::ui::TransitionSubtype::FromRight);
  // The navigation is what was presented; dismissing from inside it removes it whole.
  if (auto navigation = page.navigationController())
    navigation->dismiss(false);
  else
    page.dismiss(false);
}

// pressed may be empty; the item then does nothing when tapped.
fm::ui::BarButtonItemRef backArrowBarButtonItem(std::function<void()> pressed) {
  return std::make_shared<fm::ui::BarButtonItem>(fm::ui::Image::named(kBackArrowImage),
                                                 fm::ui::BarButtonItemStyle::Bordered,
                                                 [pressed = std::move(pressed)](fm::ui::BarButtonItem&) {
                                                   if (pressed) pressed();
                                                 });
}

void showOpaqueNavigationBar(fm::ui::ViewController& screen) {
  auto navigation = screen.navigationController();
  // A screen outside any navigation is left untouched.
  if (!navigation) return;
  navigation->setNavigationBarHidden(false);
  // Translucency is only turned off from system version 7.0 on. Earlier systems keep the bar's own
  // setting.
  if (fm::ui::systemVersion() >= 7.0) navigation->navigationBar().setTranslucent(false);
}

void hideNavigationBar(fm::ui::ViewController& screen) {
  if (auto navigation = screen.navigationController()) navigation->setNavigationBarHidden(true);
}

}  // namespace tk
