/*
 * Builds one notification row from a photo frame and three labels on its content view. Each time
 * the table's controller hands out the cell, which may be a reused one, it sets the shade with
 * changeZaCellToHaveBgFor and the texts with changeLabelsFor.
 */
#include "members/notifications/notifications_table_view_cell.h"

#include "core/util/app_settings.h"
#include "core/util/hex_color.h"
#include "members/notifications/notification_text.h"
#include "platform/ui/colors.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace tk {

namespace {

std::shared_ptr<fm::ui::Label> rowLabel(fm::ui::Rect frame, int fontKey, double size, const char* hex) {
  auto label = std::make_shared<fm::ui::Label>(frame);
  // The font name is looked up by settings key, and is Arial when the setting has none.
  label->setFont(fm::ui::Font(TKAppSettings::valueForSettingsKey(fontKey).value_or("Arial"), size));
  label->setTextColor(colorWithHexString(hex));
  label->setBackgroundColor(fm::ui::colors::clear());
  return label;
}

}  // namespace

TKNotificationsTableViewCell::TKNotificationsTableViewCell(fm::ui::CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
  photoFrame_ = std::make_shared<fm::ui::ImageView>(fm::ui::Image::named("imageHolderForFriendPhoto.png"));
  photoFrame_->setFrame({10, 8, 68, 69});
  name_ = rowLabel({85, 10, 150, 20}, 0, 14, "0c4655");
  registrationDate_ = rowLabel({85, 20, 220, 50}, 1, 12, "4a4a4a");
  // This label receives the activity sentence, so it is given two lines.
  registrationDate_->setNumberOfLines(2);
  activity_ = rowLabel({85, 55, 250, 20}, 1, 12, "4a4a4a");
  // On the content view, whose background is the row's shade.
  contentView()->addSubview(photoFrame_);
  contentView()->addSubview(name_);
  contentView()->addSubview(registrationDate_);
  contentView()->addSubview(activity_);
}

void TKNotificationsTableViewCell::changeZaCellToHaveBgFor(int shade) {
  // Any shade but 1 gives white. The controller passes 1 for even rows, so rows 0, 2 and 4 are
  // shaded.
  contentView()->setBackgroundColor(shade == 1 ? colorWithHexString(kEvenRowHex) : fm::ui::colors::white());
}

void TKNotificationsTableViewCell::changeLabelsFor(const fm::Value& record) {
  // Every field is overwritten on each call, because a reused cell still holds the previous row's
  // record and place id. didSelectRow reads locationID_ from the cell.
  infoDictionary_ = record;
  NotificationText text = notificationTextFor(record);
  locationID_ = text.locationID;
  name_->setText(text.name);
  registrationDate_->setText(text.sentence);
  activity_->setText(text.date);
}

}  // namespace tk
