#include "members/info_pages/about_page_view_controller.h"

namespace tk {

std::shared_ptr<TKAboutPageViewController> TKAboutPageViewController::initWithNibName(const std::string& nibName) {
  return std::make_shared<TKAboutPageViewController>(nibName);
}

TKAboutPageViewController::TKAboutPageViewController(std::string nibName) : ViewController(std::move(nibName)) {}

}  // namespace tk
