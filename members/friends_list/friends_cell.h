#pragma once

// A row of the members list: the member's picture in its frame, name, member-since date and the
// counts of places, photos and comments. Built once per cell and refilled on reuse.

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace tk {

class TKFriendsCell : public fm::ui::TableViewCell {
 public:
  TKFriendsCell(fm::ui::CellStyle style, std::string reuseIdentifier);
  static std::shared_ptr<TKFriendsCell> initWithStyle(fm::ui::CellStyle style, std::string reuseIdentifier);

  std::string kind() const override { return "TKFriendsCell"; }

  // Background of the content area: 0 white, 1 "f0f0f0", anything else none.
  void changeZaCellToHaveBgFor(int code);
  // Shows the member and keeps the record.
  void changeLabelsFor(const fm::Value& record);

  const std::shared_ptr<fm::ui::ImageView>& imagePreview() const { return imagePreview_; }
  const std::shared_ptr<fm::ui::Label>& name() const { return name_; }
  const std::shared_ptr<fm::ui::Label>& registrationDate() const { return registrationDate_; }
  const std::shared_ptr<fm::ui::Label>& activity() const { return activity_; }
  const fm::Value& infoDictionary() const { return infoDictionary_; }

 private:
  std::shared_ptr<fm::ui::ImageView> imagePreview_;
  std::shared_ptr<fm::ui::Label> name_, registrationDate_, activity_;
  fm::Value infoDictionary_;
};

// "%d Locatii | %d Fotografii | %d Comentarii" of a member (absent counts are 0).
std::string friendActivityLine(const fm::Value& record);

}  // namespace tk
