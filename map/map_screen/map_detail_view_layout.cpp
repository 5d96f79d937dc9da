// The interface resource "TKMapDetailView": a dark card with the place's name on top and its
// locality, type and views below a thin rule.

#include "core/util/hex_color.h"
#include "map/map_screen/map_detail_view.h"
#include "platform/ui/colors.h"
#include "platform/ui/label.h"
#include "platform/ui/layout.h"

namespace tk {

using namespace fm::ui;
using namespace fm::ui::layout;
using Card = TKMapDetailView;

// Registers the builder under the interface name through declareOnce, so the card layout is
// declared once.
void registerMapDetailViewInterface() {
  declareOnce(Card::kInterfaceName, [] {
    // One text colour shared by the three detail labels.
    const fm::Color detail = colorWithHexString("d7e4e2");
    // Card of kWidth × kHeight (228 × 154). Each child is 204 wide, which is 228 minus 12-point
    // margins. The name label spans y 10–38, the rule sits at y 44, and the detail rows start at
    // 54, 84 and 114, each 24 tall, so the last ends at 138. Each label's outlet passes it to the
    // card's matching setter.
    return items(view<Card>({0, 0, Card::kWidth, Card::kHeight})
                     .background(colorWithHexString("042e37"))
                     .set([](Card& card) {
                       // Rounded corners and a one-point border are set on the card's layer.
                       card.layer().cornerRadius = 8;
                       card.layer().borderWidth = 1;
                       card.layer().borderColor = colorWithHexString("38b7ae");
                     })
                     .children(view<Label>({12, 10, 204, 28})
                                   .font(Font("Arial-BoldMT", 17))
                                   .textColor(colors::white())
                                   .background(colors::clear())
                                   .outlet(&Card::setLocationName),
                               view<View>({12, 44, 204, 1}).background(colorWithHexString("38b7ae")),
                               view<Label>({12, 54, 204, 24})
                                   .font(Font("Arial", 14))
                                   .textColor(detail)
                                   .background(colors::clear())
                                   .outlet(&Card::setPlaceName),
                               view<Label>({12, 84, 204, 24})
                                   .font(Font("Arial", 14))
                                   .textColor(detail)
                                   .background(colors::clear())
                                   .outlet(&Card::setLocationType),
                               view<Label>({12, 114, 204, 24})
                                   .font(Font("Arial", 14))
                                   .textColor(detail)
                                   .background(colors::clear())
                                   .outlet(&Card::setNumberOfViews)));
  });
}

}  // namespace tk
