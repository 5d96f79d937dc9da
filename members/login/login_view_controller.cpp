#include "members/login/login_view_controller.h"

namespace tk {

std::shared_ptr<TKLoginViewController> TKLoginViewController::initWithNibName(const std::string& nibName) {
  return std::make_shared<TKLoginViewController>(nibName);
}

TKLoginViewController::TKLoginViewController(std::string nibName) : ViewController(std::move(nibName)) {}

}  // namespace tk
