// The interface resource "TKCheckBox": one row of a check-box group, 150 x 30 points.
//
//   +------+----------------------------------+
//   | [v]  | Title of the option              |   box 30 x 30 (image 24 x 24, centred),
//   +------+----------------------------------+   label from x 32 to the row's end
//
// The row's own outlets: labelTitle (the label), button (the box). The group that makes the row
// gives the box its tag, state, image and action.

#include "platform/ui/label.h"
#include "platform/ui/layout.h"
#include "submission/check_box/check_box.h"

namespace tk {

using namespace fm::ui;
using namespace fm::ui::layout;

void declareCheckBoxLayout() {
  declareOnce("TKCheckBox", [] {
    return items(view<TKCheckBox>({0, 0, 150, 30})
                     .background(fm::Color::clear())
                     .children(view<TKCheckBoxButton>({0, 0, 30, 30})
                                   .set([](TKCheckBoxButton& box) { box.setAdjustsImageWhenHighlighted(false); })
                                   .outlet(&TKCheckBox::setButton),
                               view<Label>({32, 0, 118, 30})
                                   .font(Font::withName("Arial", 13))
                                   .textColor(fm::Color::rgb(0x33, 0x33, 0x33))
                                   .background(fm::Color::clear())
                                   .set([](Label& title) {
                                     title.setNumberOfLines(2);
                                     title.setAdjustsFontSizeToFitWidth(true);
                                     title.setMinimumScaleFactor(0.8);
                                   })
                                   .outlet(&TKCheckBox::setLabelTitle)));
  });
}

}  // namespace tk
