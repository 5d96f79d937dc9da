#include "submission/add_location/add_locations_view_controller.h"

#include "core/drawer_buttons/menu_bar_buttons.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/string_table.h"
#include "platform/ui/tab_bar_controller.h"

namespace tk {

std::shared_ptr<TKAddLocationsViewController> TKAddLocationsViewController::initWithNibName(
    const std::string& nibName) {
  return std::make_shared<TKAddLocationsViewController>(nibName);
}

TKAddLocationsViewController::TKAddLocationsViewController(std::string nibName)
    : ViewController(std::move(nibName)) {
  navigationItem().setTitleView(navigationBarLogoView());
  setTitle(fm::ui::localizedString("AddNewLocationNavBarTitle"));
  tabBarItem()->setImage(fm::ui::Image::named("adaugaOLocatieTabBarImage.png"));
}

}  // namespace tk
