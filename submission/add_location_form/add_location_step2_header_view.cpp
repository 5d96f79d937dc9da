/*
 * Builds a 320 by 51 point section header from a full-size background view and a label inset 10
 * points, both added to the content view, and switches it between the normal and the warning
 * colours; warning_ records which of the two was drawn last, so callers can ask without reading
 * colours.
 */
#include "submission/add_location_form/add_location_step2_header_view.h"

#include "core/util/hex_color.h"
#include "platform/ui/font.h"

namespace tk {

TKAddLocationStep2HeaderView::TKAddLocationStep2HeaderView(std::string reuseIdentifier)
    : TableViewHeaderFooterView(std::move(reuseIdentifier)) {
  setFrame({0, 0, 320, 51});
  customBackground_ = std::make_shared<fm::ui::View>(fm::ui::Rect{0, 0, 320, 51});
  sectionHeaderText_ = std::make_shared<fm::ui::Label>(fm::ui::Rect{10, 0, 320, 51});
  sectionHeaderText_->setBackgroundColor(fm::Color::clear());
  sectionHeaderText_->setFont(fm::ui::Font::system());
  contentView()->setBackgroundColor(colorWithHexString("f0f0f0"));
  contentView()->addSubview(customBackground_);
  contentView()->addSubview(sectionHeaderText_);
  // Every header starts in the normal colours with warning_ cleared.
  redrawItDefault();
}

std::string TKAddLocationStep2HeaderView::text() const { return sectionHeaderText_->text(); }

void TKAddLocationStep2HeaderView::redrawItDefault() {
  warning_ = false;
  customBackground_->setBackgroundColor(colorWithHexString("f0f0f0"));
  sectionHeaderText_->setTextColor(colorWithHexString("0c4655"));
}

void TKAddLocationStep2HeaderView::redrawAsEmptyRequired() {
  warning_ = true;
  customBackground_->setBackgroundColor(colorWithHexString("d86163"));
  sectionHeaderText_->setTextColor(fm::Color::white());
}

}  // namespace tk
