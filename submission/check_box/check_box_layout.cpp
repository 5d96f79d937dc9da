// The interface resource "TKCheckBox": one row of a check-box group, 150 x 30 points.
//
//   +------+----------------------------------+
//   | [v]  | Title of the option              |   box 30 x 30 (image 24 x 24, centred),
//   +------+----------------------------------+   label from x 32 to the row's end
//
// Outlets of the row: labelTitle (the label), button (the box). The group that makes the row
// gives the box its tag, state, image and action.

#include "platform/ui/interface_resources.h"
#include "submission/check_box/check_box.h"

namespace tk {

void registerCheckBoxInterface() {
  fm::ui::registerInterface("TKCheckBox", [](const fm::ui::InterfaceObjectRef&) {
    auto row = std::make_shared<TKCheckBox>(fm::ui::Rect{0, 0, 150, 30});
    row->setBackgroundColor(fm::Color::clear());

    auto button = TKCheckBoxButton::initWithFrame({0, 0, 30, 30});
    button->setAdjustsImageWhenHighlighted(false);
    row->addSubview(button);

    auto label = std::make_shared<fm::ui::Label>(fm::ui::Rect{32, 0, 118, 30});
    label->setFont(fm::ui::Font::withName("Arial", 13));
    label->setTextColor(fm::Color::rgb(0x33, 0x33, 0x33));
    label->setBackgroundColor(fm::Color::clear());
    label->setNumberOfLines(2);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.8);
    row->addSubview(label);

    row->setLabelTitle(label);
    row->setButton(button);
    return fm::ui::TopLevelObjects{row};
  });
}

}  // namespace tk
