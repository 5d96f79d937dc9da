#pragma once

// The title above a row of the add-place form; drawn in the warning colours while its section is
// a required one found empty.

#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace tk {

inline constexpr const char* kStep2HeaderIdentifier = "TableViewSectionHeaderViewIdentifier";

class TKAddLocationStep2HeaderView : public fm::ui::TableViewHeaderFooterView {
 public:
  explicit TKAddLocationStep2HeaderView(std::string reuseIdentifier);
  std::string kind() const override { return "TKAddLocationStep2HeaderView"; }
  std::string text() const override;

  const std::shared_ptr<fm::ui::View>& customBackground() const { return customBackground_; }
  const std::shared_ptr<fm::ui::Label>& sectionHeaderText() const { return sectionHeaderText_; }

  void redrawItDefault();
  void redrawAsEmptyRequired();
  bool isDrawnAsEmptyRequired() const { return warning_; }

 private:
  std::shared_ptr<fm::ui::View> customBackground_;
  std::shared_ptr<fm::ui::Label> sectionHeaderText_;
  bool warning_ = false;
};

}  // namespace tk
