#include "members/account_menu/profile_view_controller.h"

namespace tk {

std::shared_ptr<TKProfileViewController> TKProfileViewController::initWithStyle(
    fm::ui::TableViewStyle style) {
  return std::make_shared<TKProfileViewController>(style);
}

TKProfileViewController::TKProfileViewController(fm::ui::TableViewStyle style) : TableViewController(style) {}

void TKProfileViewController::redrawTexts() {
  if (isViewLoaded()) tableView()->reloadData();
}

}  // namespace tk
