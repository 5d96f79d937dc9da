/*
 * Builds the badge from an image view and a label that share the same 21 x 44 frame. The label is
 * added second, so it sits above the image. addNumberOfNotifications stores the count as the
 * label's text and hides both views.
 */
#include "members/drawer_cell/notification_view.h"

#include "core/util/app_settings.h"
#include "platform/ui/image.h"

namespace tk {

namespace {
constexpr fm::ui::Rect kBadgeFrame{0, 0, 21, 44};
}  // namespace

TKNotificationView::TKNotificationView()
    : View(kBadgeFrame),
      bgImageView_(std::make_shared<fm::ui::ImageView>(kBadgeFrame)),
      notificationNumber_(std::make_shared<fm::ui::Label>(kBadgeFrame)) {
  bgImageView_->setImage(fm::ui::Image::named("notificationBox.png"));
  bgImageView_->setContentMode(fm::ui::ContentMode::ScaleAspectFit);

  notificationNumber_->setTextAlignment(fm::ui::TextAlignment::Center);
  notificationNumber_->setTextColor(fm::Color::white());
  notificationNumber_->setBackgroundColor(fm::Color::clear());
  // The font name comes from settings key 0, with an empty name when the key has no value.
  notificationNumber_->setFont(fm::ui::Font::withName(TKAppSettings::valueForSettingsKey(0).value_or(""), 12));

  addSubview(bgImageView_);
  addSubview(notificationNumber_);
}

void TKNotificationView::addNumberOfNotifications(int count) {
  // The count is kept for the row but the badge stays out of sight, whatever the count.
  bgImageView_->setHidden(true);
  notificationNumber_->setHidden(true);
  notificationNumber_->setText(std::to_string(count));
}

}  // namespace tk
