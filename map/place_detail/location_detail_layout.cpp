// The place page: a table (the screen's view) whose header shows the place's first photo, the
// name with its view count and pin, the see-on-map button and the information text.
//
// The header's views sit in a panel whose coordinates start 200 points above the header, so the
// header's height (the text's top in the panel plus the text's height, less 200) ends exactly
// at the bottom of the text.

#include "core/util/hex_color.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/layout.h"

namespace tk {

void declareLocationDetailLayout() {
  using namespace fm::ui;
  using namespace fm::ui::layout;
  using Owner = TKLocationDetailViewController;
  constexpr double kTop = 200;  // the header's top in the panel's coordinates

  declareOnce(Owner::kNibName, [] {
    return items(
        view<TableView>({0, 0, 320, 568})
            .autoresizing(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight)
            .outlet(&Owner::tableView_),
        view<View>({0, 0, 320, 400})
            .background(fm::Color::white())
            .outlet(&Owner::headerView_)
            .children(
                view<View>({0, -kTop, 320, 400 + kTop})
                    .autoresizing(autoresizing::FlexibleHeight)
                    .children(
                        view<ImageView>({0, kTop, 320, 180}).background(colorWithHexString("0c4655")),
                        // The mark a place without photos shows; a first photo (a thumbnail of
                        // at least this size, centred by the button) covers it.
                        view<ImageView>({124, kTop + 54, 72, 72})
                            .contentMode(ContentMode::ScaleAspectFit)
                            .image("trelvikBigLogo"),
                        view<Button>({0, kTop, 320, 180})
                            .set([](Button& b) {
                              b.setContentMode(ContentMode::ScaleAspectFill);
                              b.setClipsToBounds(true);
                            })
                            .outlet(&Owner::locationImage_)
                            .action(&Owner::loadSlideShow),
                        view<ImageView>({12, kTop + 188, 30, 42})
                            .contentMode(ContentMode::ScaleAspectFit)
                            .outlet(&Owner::locationType_),
                        // A long name shrinks to fit its line rather than losing its end.
                        view<Label>({52, kTop + 188, 256, 24})
                            .font(Font::withName("Arial-BoldMT", 17))
                            .textColor(colorWithHexString("0c4655"))
                            .set([](Label& l) {
                              l.setAdjustsFontSizeToFitWidth(true);
                              l.setMinimumScaleFactor(0.6);
                            })
                            .outlet(&Owner::locationName_),
                        view<Label>({52, kTop + 212, 256, 18})
                            .font(Font::withName("Arial", 12))
                            .textColor(colorWithHexString("7a8c8c"))
                            .outlet(&Owner::locationViews_),
                        view<Button>({12, kTop + 240, 296, 36})
                            .title("Vezi pe hartă")
                            .set([](Button& b) {
                              b.setBackgroundColor(colorWithHexString("38b7ae"));
                              b.setTitleColor(fm::Color::white());
                              b.titleLabel().setFont(Font::withName("Arial-BoldMT", 14));
                            })
                            .action(&Owner::seeLocationOnMap),
                        view<Label>({12, kTop + 288, 296, 20})
                            .font(Font::withName("Arial", 12))
                            .textColor(colorWithHexString("333333"))
                            .set([](Label& l) {
                              l.setNumberOfLines(0);
                              l.setLineBreakMode(LineBreakMode::WordWrap);
                            })
                            .outlet(&Owner::locationKind_))));
  });
}

}  // namespace tk
