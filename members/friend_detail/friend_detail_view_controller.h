#pragma once

// The member page: a member's counters, medals, places, photos and videos; also the signed-in
// member's own page, opened from the account menu.

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/view_controller.h"

namespace tk {

class TKFriendDetailViewController : public fm::ui::ViewController {
 public:
  // `info` is the member's record (a stored member or a dictionary with the same keys).
  static std::shared_ptr<TKFriendDetailViewController> initWithNibName(const std::string& nibName,
                                                                       fm::Value info);
  TKFriendDetailViewController(std::string nibName, fm::Value info);

  std::string kind() const override { return "TKFriendDetailViewController"; }

  const fm::Value& info() const { return info_; }

 private:
  fm::Value info_;
};

}  // namespace tk
