// The member page's layout: the table over the whole page, and the header the table shows above
// its sections: the picture in its frame, name and date beside it with the medals below them,
// then the three counters side by side.

#include "core/util/hex_color.h"
#include "members/friend_detail/friend_detail_view_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/layout.h"
#include "platform/ui/table_view.h"

namespace tk {

namespace {

using namespace fm::ui;
using namespace fm::ui::layout;
using Owner = TKFriendDetailViewController;

// The bottom separator line is placed at kHeaderHeight - 1, so it covers the header's last row, y
// 179.
constexpr double kHeaderHeight = 180;
// Each counter is one third of the 320-point width, about 106.67: column 0 starts at x 0, column 1
// at about 106.67 and column 2 at about 213.33. The two vertical separators sit on those
// boundaries.
constexpr double kColumn = 320.0 / 3;
// Medals are 40 wide and start every 46 points, leaving a gap of 6. Slot 3 starts at x 138 and
// ends at 178, inside the 190-wide medal holder.
constexpr double kMedalSize = 40, kMedalStep = 46;

// The background is cleared so the header's white shows through every label.
void styleLabel(Label& l, const char* font, double size, const char* colour, TextAlignment alignment) {
  l.setFont(Font::withName(font, size));
  l.setTextColor(colorWithHexString(colour));
  l.setBackgroundColor(fm::Color::clear());
  l.setTextAlignment(alignment);
}

// A counter: its number above the text that names it.
template <class NumberOutlet, class TextOutlet>
std::vector<Item> counter(int column, const char* text, NumberOutlet number, TextOutlet after) {
  // For example, column 2 gives x = 2 * 106.67 = 213.33. The number sits at y 116–146 and its text
  // at 146–164, both above the bottom line.
  const double x = column * kColumn;
  return items(view<Label>({x, 116, kColumn, 30})
                   .text("0")
                   .set([](Label& l) { styleLabel(l, "Arial-BoldMT", 24, "38b7ae", TextAlignment::Center); })
                   .outlet(number),
               view<Label>({x, 146, kColumn, 18})
                   .text(text)
                   .set([](Label& l) { styleLabel(l, "Arial", 12, "4a4a4a", TextAlignment::Center); })
                   .outlet(after));
}

// The tag is kFirstMedalTag + slot, so slots 0 to 3 carry tags 10 to 13. showMedals looks up
// exactly these tags in the medal holder.
Element<ImageView> medal(int slot) {
  return view<ImageView>({slot * kMedalStep, 0, kMedalSize, kMedalSize})
      .tag(Owner::kFirstMedalTag + slot)
      .contentMode(ContentMode::ScaleAspectFit);
}

}  // namespace

void declareFriendDetailLayout() {
  // The layout is registered under the page's nib name. Its two top-level items are the page view
  // that holds the table and the header view. The header is not added to the page: viewDidLoad
  // hands it to the table as its header view.
  declareOnce(Owner::kNibName, [] {
    constexpr int kFlexible = autoresizing::FlexibleWidth | autoresizing::FlexibleHeight;
    // Each counter returns its number label first, then its text label. The header's children
    // below take them in that order by index. The text starts as the plural; showTexts switches it
    // to the singular for a count of 1.
    auto photos = counter(0, kPhotosPlural, &Owner::setPhotosAdded, &Owner::setNumberOfPicsText);
    auto comments = counter(1, kCommentsPlural, &Owner::setCommentsAdded, &Owner::setNumberOfCommentsText);
    auto places = counter(2, kPlacesPlural, &Owner::setLocationsAdded, &Owner::setNumberOfLocationsText);
    // The page view and the table both resize with their parent, so the 320 × 568 frame only sets
    // the starting size.
    return items(
        view<View>({0, 0, 320, 568})
            .background(fm::Color::white())
            .autoresizing(kFlexible)
            .children(view<TableView>({0, 0, 320, 568})
                          .autoresizing(kFlexible)
                          .set([](TableView& t) {
                            t.setSeparatorColor(colorWithHexString("d6d6d6"));
                            t.setBackgroundColor(fm::Color::white());
                          })
                          .outlet(&Owner::setTableView)),
        view<View>({0, 0, 320, kHeaderHeight})
            .background(fm::Color::white())
            .outlet(&Owner::setHeaderView)
            .children(
                view<ImageView>({14, 14, 92, 92})
                    .image("imageHolderForFriendPhoto.png")
                    .outlet(&Owner::setProfileImage)
                    .children(view<ImageView>({6, 6, 80, 80})
                                  .contentMode(ContentMode::ScaleAspectFill)
                                  .outlet(&Owner::setImageViewHolder)),
                view<Label>({120, 16, 190, 24})
                    .set([](Label& l) { styleLabel(l, "Arial-BoldMT", 18, "0c4655", TextAlignment::Left); })
                    .outlet(&Owner::setName),
                view<Label>({120, 40, 190, 18})
                    .set([](Label& l) { styleLabel(l, "Arial", 12, "4a4a4a", TextAlignment::Left); })
                    .outlet(&Owner::setRegistrationDate),
                view<View>({120, 64, 190, kMedalSize})
                    .outlet(&Owner::setMedalsHolderView)
                    .children(medal(0), medal(1), medal(2), medal(3)),
                view<View>({kColumn, 120, 1, 40}).background(colorWithHexString("d6d6d6")),
                view<View>({2 * kColumn, 120, 1, 40}).background(colorWithHexString("d6d6d6")),
                view<View>({0, kHeaderHeight - 1, 320, 1}).background(colorWithHexString("d6d6d6")))
            .children(photos[0], photos[1], comments[0], comments[1], places[0], places[1]));
  });
}

}  // namespace tk
