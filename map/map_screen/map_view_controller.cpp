#include "map/map_screen/map_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "core/state/zpt_manager.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

std::shared_ptr<TKMapViewController> TKMapViewController::initWithNibName(const std::string& nibName) {
  auto screen = std::make_shared<TKMapViewController>(nibName);
  screen->setupMenuBarButtonItems();
  return screen;
}

TKMapViewController::TKMapViewController(std::string nibName) : ViewController(std::move(nibName)) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("MapNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("hartaTabBarImage.png"));
}

void TKMapViewController::loadView() {
  setView(std::make_shared<fm::ui::View>(fm::ui::Screen::main().bounds()));
}

void TKMapViewController::setupMenuBarButtonItems() {
  std::weak_ptr<TKMapViewController> weak = std::static_pointer_cast<TKMapViewController>(shared_from_this());
  navigationItem().setRightBarButtonItem(rightMenuBarButtonItem([weak] {
    if (auto self = weak.lock()) self->rightSideMenuButtonPressed();
  }));
  if (ZPTManager::sharedManager().isJustVisiting()) {
    navigationItem().setLeftBarButtonItems({});
  } else {
    navigationItem().setLeftBarButtonItem(leftMenuBarButtonItem([weak] {
      if (auto self = weak.lock()) self->leftSideMenuButtonPressed();
    }));
  }
}

void TKMapViewController::leftSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKMapViewController> weak = std::static_pointer_cast<TKMapViewController>(shared_from_this());
  container->toggleLeft([weak] {
    if (auto self = weak.lock()) self->setupMenuBarButtonItems();
  });
}

void TKMapViewController::rightSideMenuButtonPressed() {
  auto container = menuContainerViewController(*this);
  if (!container) return;
  std::weak_ptr<TKMapViewController> weak = std::static_pointer_cast<TKMapViewController>(shared_from_this());
  container->toggleRight([weak] {
    if (auto self = weak.lock()) self->setupMenuBarButtonItems();
  });
}

}  // namespace tk
