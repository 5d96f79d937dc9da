#pragma once

// The one row cell of the drawers: white title on the dark drawer background, optionally the
// pin of a place type at its right (place finder) and a count badge (account menu). Users
// register the class for their own reuse identifier and set the title's text.

#include <memory>
#include <string>

#include "members/drawer_cell/notification_view.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace tk {

class TKSideMenuTableCell : public fm::ui::TableViewCell {
 public:
  // The backgrounds of a row, as six hexadecimal digits.
  static constexpr const char* kBackgroundHex = "01161b";
  static constexpr const char* kSelectedBackgroundHex = "063b45";

  // initWithStyle:reuseIdentifier:
  explicit TKSideMenuTableCell(fm::ui::CellStyle style = fm::ui::CellStyle::Default,
                               std::string reuseIdentifier = {});

  std::string kind() const override { return "TKSideMenuTableCell"; }

  // The row's title; users set its text.
  const std::shared_ptr<fm::ui::Label>& cellTitle() const { return cellTitle_; }
  // The pin at the right of a place-finder row; nothing until setImageFor.
  const std::shared_ptr<fm::ui::ImageView>& imageViewAccessory() const { return imageViewAccessory_; }
  // The count badge; nothing until setNotificationsView.
  const std::shared_ptr<TKNotificationView>& notification() const { return notification_; }

  // Shows the pin of a place-finder row (0 to 17) in place of any pin shown before.
  void setImageFor(int row);
  // Gives the row a new count badge in place of any badge shown before.
  void setNotificationsView();

  void setSelected(bool selected, bool animated) override;
  using fm::ui::TableViewCell::setSelected;

 private:
  std::shared_ptr<fm::ui::Label> cellTitle_;
  std::shared_ptr<fm::ui::ImageView> imageViewAccessory_;
  std::shared_ptr<TKNotificationView> notification_;
};

}  // namespace tk
