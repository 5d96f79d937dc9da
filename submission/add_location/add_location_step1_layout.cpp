// The interface resource "TKAddLocationStep1": the panel at the foot of the step-one map and the
// rod-cast detector of that step one.
//
//   +--------------------------------------------------+
//   | Ține apăsat pe hartă sau aruncă      [Pasul      ]|  320 x 67, teal
//   | lanseta pentru a pune pinul.         [ următor   ]|
//   +--------------------------------------------------+
//
// 67 points: the screen stands it 67 points above the tab bar on a 480-point phone (the map is
// 367 points high there, the panel at 300); on a 568-point phone its last 2 points go under the
// tab bar.

#include "core/util/hex_color.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/layout.h"
#include "submission/add_location/add_locations_view_controller.h"

namespace tk {

using namespace fm::ui;
using namespace fm::ui::layout;
using Owner = TKAddLocationsViewController;

void declareAddLocationStep1Layout() {
  declareOnce("TKAddLocationStep1", [] {
    return items(
        view<TKAddLocationStep1>({0, 0, 320, 67})
            .background(fm::Color::rgb(0x0c, 0x46, 0x55, 0.92))
            .children(view<Label>({12, 9, 190, 49})
                          .text("Ține apăsat pe hartă sau aruncă lanseta pentru a pune pinul.")
                          .font(Font::system(13))
                          .textColor(fm::Color::white())
                          .background(fm::Color::clear())
                          .set([](Label& hint) { hint.setNumberOfLines(3); }),
                      view<Button>({210, 13, 100, 41})
                          .title("Pasul următor")
                          .background(colorWithHexString("38b7ae"))
                          .set([](Button& next) { next.setTitleColor(fm::Color::white()); })
                          .action(&TKAddLocationStep1::nextStepAction)),
        object<StepCounterKinda>().outlet(&Owner::setListener));
  });
}

}  // namespace tk
