#pragma once

// One row of the notifications list: an empty photo frame, the acting member's name, the
// activity sentence on two lines and the date.

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace tk {

class TKNotificationsTableViewCell : public fm::ui::TableViewCell {
 public:
  static constexpr const char* kEvenRowHex = "f0f0f0";

  // initWithStyle:reuseIdentifier:
  explicit TKNotificationsTableViewCell(fm::ui::CellStyle style = fm::ui::CellStyle::Default,
                                        std::string reuseIdentifier = {});
  std::string kind() const override { return "TKNotificationsTableViewCell"; }

  // 0: white, 1: "f0f0f0".
  void changeZaCellToHaveBgFor(int shade);
  // Fills the labels from one notification record.
  void changeLabelsFor(const fm::Value& record);

  const std::shared_ptr<fm::ui::ImageView>& photoFrame() const { return photoFrame_; }
  const std::shared_ptr<fm::ui::Label>& name() const { return name_; }
  // The activity sentence (the label's name is the one the row was first drawn with).
  const std::shared_ptr<fm::ui::Label>& registrationDate() const { return registrationDate_; }
  // The date.
  const std::shared_ptr<fm::ui::Label>& activity() const { return activity_; }
  const fm::Value& infoDictionary() const { return infoDictionary_; }
  long long locationID() const { return locationID_; }

 private:
  std::shared_ptr<fm::ui::ImageView> photoFrame_;
  std::shared_ptr<fm::ui::Label> name_;
  std::shared_ptr<fm::ui::Label> registrationDate_;
  std::shared_ptr<fm::ui::Label> activity_;
  fm::Value infoDictionary_;
  long long locationID_ = 0;
};

}  // namespace tk
