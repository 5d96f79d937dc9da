#include "map/place_detail/location_detail_view_controller.h"

namespace tk {

std::shared_ptr<TKLocationDetailViewController> TKLocationDetailViewController::initWithNibName(
    const std::string& nibName, fm::Value info) {
  return std::make_shared<TKLocationDetailViewController>(nibName, std::move(info));
}

TKLocationDetailViewController::TKLocationDetailViewController(std::string nibName, fm::Value info)
    : ViewController(std::move(nibName)), info_(std::move(info)) {}

}  // namespace tk
