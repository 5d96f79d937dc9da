/*
 * Draws a drawer row: a white title label in the content view, a selected-background view and the
 * row colours. setSelected repaints the content view to match the selection state. setImageFor and
 * setNotificationsView each add one accessory view to the cell itself at a fixed x, removing the
 * view added before so that a reused cell never stacks them.
 */
#include "members/drawer_cell/side_menu_table_cell.h"

#include "core/util/app_settings.h"
#include "core/util/custom_operations.h"
#include "map/markers/tk_pin_image.h"

namespace tk {

namespace {

fm::Color drawerColor(const char* hex) { return KWCustomOperations::colorWithHexString(hex); }

}  // namespace

TKSideMenuTableCell::TKSideMenuTableCell(fm::ui::CellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)),
      cellTitle_(std::make_shared<fm::ui::Label>(fm::ui::Rect{10, 10, 210, 20})) {
  cellTitle_->setBackgroundColor(fm::Color::clear());
  cellTitle_->setFont(fm::ui::Font::withName(TKAppSettings::valueForSettingsKey(0).value_or(""), 15));
  cellTitle_->setTextColor(drawerColor("ffffff"));
  contentView()->addSubview(cellTitle_);

  auto selectedBackground = std::make_shared<fm::ui::View>(bounds());
  selectedBackground->setBackgroundColor(drawerColor(kSelectedBackgroundHex));
  setSelectedBackgroundView(selectedBackground);

  setBackgroundColor(drawerColor(kBackgroundHex));
  setAccessoryType(fm::ui::CellAccessoryType::None);
}

void TKSideMenuTableCell::setSelected(bool selected, bool animated) {
  TableViewCell::setSelected(selected, animated);
  // The content view is repainted in the colour matching the new selection state.
  contentView()->setBackgroundColor(drawerColor(selected ? kSelectedBackgroundHex : kBackgroundHex));
  // The title is set back to white after every change of selection.
  cellTitle_->setTextColor(drawerColor("ffffff"));
}

void TKSideMenuTableCell::setImageFor(int row) {
  // A reused row drops the pin of the row it showed before: one pin per row.
  if (imageViewAccessory_) imageViewAccessory_->removeFromSuperview();
  // The pin sits at x 220 and is added to the cell, not to its content view.
  imageViewAccessory_ = std::make_shared<fm::ui::ImageView>(fm::ui::Rect{220, 0, 56, 40});
  imageViewAccessory_->setImage(TKPinImage::imageForRow(row));
  imageViewAccessory_->setContentMode(fm::ui::ContentMode::ScaleAspectFit);
  addSubview(imageViewAccessory_);
}

void TKSideMenuTableCell::setNotificationsView() {
  // This uses the same replace-on-reuse rule as the pin. The badge moves to x 230 and keeps its
  // own y, width and height.
  if (notification_) notification_->removeFromSuperview();
  notification_ = std::make_shared<TKNotificationView>();
  fm::ui::Rect frame = notification_->frame();
  notification_->setFrame({230, frame.y(), frame.width(), frame.height()});
  addSubview(notification_);
}

}  // namespace tk
