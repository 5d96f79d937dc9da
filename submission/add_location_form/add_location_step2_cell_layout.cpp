// The interface resource "TKAddLocationStep2Cell": what one row of the add-place form holds.
// Which parts show depends on the row's kind (a text row is 80 points high, the description row
// 135, the last row 385):
//
//   +------------------------------------------+
//   |  [ field ..........................  v ] |  y 20: field (1) and picker mark (2)
//   |  +------------------------------------+  |
//   |  | description (4) on its background  |  |  y 10-125: description row only (5, 4)
//   |  +------------------------------------+  |
//   |  [          Finalizează             ]    |  y 90: finish (999), last row only
//   |  [            Renunță               ]    |  y 146: cancel (1000), last row only
//   +------------------------------------------+

#include "core/util/hex_color.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "submission/add_location_form/add_location_step2_cell.h"

namespace tk {

using namespace fm::ui;
using namespace fm::ui::layout;

void declareAddLocationStep2CellLayout() {
  declareOnce("TKAddLocationStep2Cell", [] {
    auto teal = colorWithHexString("0c4655");
    return items(view<View>({0, 0, 320, 385}).background(fm::Color::clear()).children(
        view<TextField>({15, 20, 290, 40})
            .tag(Step2CellTag::TextField)
            .font(Font::system(15))
            .background(fm::Color::white())
            .set([](TextField& field) { field.setBorderStyle(TextBorderStyle::RoundedRect); }),
        view<ImageView>({278, 30, 20, 20}).tag(Step2CellTag::PickerMark).image("addLocationStep2PickerMark"),
        view<ImageView>({10, 10, 300, 115})
            .tag(Step2CellTag::DescriptionBackground)
            .background(colorWithHexString("e4eeee")),
        view<TextView>({15, 15, 290, 105})
            .tag(Step2CellTag::Description)
            .font(Font::system(15))
            .background(fm::Color::white()),
        view<Button>({15, 90, 290, 44})
            .tag(Step2CellTag::Finish)
            .title("Finalizează")
            .background(colorWithHexString("38b7ae"))
            .set([](Button& b) { b.setTitleColor(fm::Color::white()); }),
        view<Button>({15, 146, 290, 44})
            .tag(Step2CellTag::Cancel)
            .title("Renunță")
            .background(colorWithHexString("f0f0f0"))
            .set([teal](Button& b) { b.setTitleColor(teal); })));
  });
}

}  // namespace tk
