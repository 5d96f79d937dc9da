#pragma once

// The count badge of a drawer row (the account menu's notifications row). Giving it a count
// hides it: the row keeps the count but never shows it.

#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace tk {

class TKNotificationView : public fm::ui::View {
 public:
  // init: a badge of 21 x 44 at the origin.
  TKNotificationView();

  std::string kind() const override { return "TKNotificationView"; }

  const std::shared_ptr<fm::ui::ImageView>& bgImageView() const { return bgImageView_; }
  const std::shared_ptr<fm::ui::Label>& notificationNumber() const { return notificationNumber_; }

  void addNumberOfNotifications(int count);

 private:
  std::shared_ptr<fm::ui::ImageView> bgImageView_;
  std::shared_ptr<fm::ui::Label> notificationNumber_;
};

}  // namespace tk
