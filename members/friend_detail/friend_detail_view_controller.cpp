#include "members/friend_detail/friend_detail_view_controller.h"

namespace tk {

std::shared_ptr<TKFriendDetailViewController> TKFriendDetailViewController::initWithNibName(
    const std::string& nibName, fm::Value info) {
  return std::make_shared<TKFriendDetailViewController>(nibName, std::move(info));
}

TKFriendDetailViewController::TKFriendDetailViewController(std::string nibName, fm::Value info)
    : ViewController(std::move(nibName)), info_(std::move(info)) {}

}  // namespace tk
