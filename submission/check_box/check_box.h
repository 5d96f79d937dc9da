#pragma once

// One row of a check-box group: a label with the title and a box beside it, 150 by 30 points,
// made from the interface resource "TKCheckBox".

#include <memory>

#include "platform/ui/label.h"
#include "platform/ui/view.h"
#include "submission/check_box/check_box_button.h"

namespace tk {

class TKCheckBox : public fm::ui::View {
 public:
  // Loads "TKCheckBox" and answers the resource's first top-level object, the row itself, with
  // its outlets connected; nothing when the resource is missing (the loader has written the
  // console line). The resource is loaded without an owner: its outlets are the row's own, and
  // an owner of the row's class would take them instead.
  static std::shared_ptr<TKCheckBox> init();

  TKCheckBox() = default;
  explicit TKCheckBox(fm::ui::Rect frame) : View(frame) {}

  std::string kind() const override { return "TKCheckBox"; }

  // Outlets: the row's subviews own them.
  std::shared_ptr<fm::ui::Label> labelTitle() const { return labelTitle_.lock(); }
  void setLabelTitle(const std::shared_ptr<fm::ui::Label>& label) { labelTitle_ = label; }
  std::shared_ptr<TKCheckBoxButton> button() const { return button_.lock(); }
  void setButton(const std::shared_ptr<TKCheckBoxButton>& button) { button_ = button; }

 private:
  std::weak_ptr<fm::ui::Label> labelTitle_;
  std::weak_ptr<TKCheckBoxButton> button_;
};

// Declares the "TKCheckBox" layout (done by TKCheckBox::init; only the first call declares).
void declareCheckBoxLayout();

}  // namespace tk
