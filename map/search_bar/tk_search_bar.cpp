/*
 * Builds the finders' search bar. initWithFrame makes the bar shared first and only then runs
 * configure, because configure hands the keyboard toolbar's buttons a weak reference taken from
 * shared_from_this. configure draws a flat background image from a plain view, removes the text
 * field's left view, picks the placeholder by SearchKind and installs a toolbar with the cancel
 * and search buttons as the keyboard's accessory. The search button runs doneWithNumberPad, which
 * writes the text into TKLocationsMutableArray's shared search string and then tells the delegate.
 * The cancel button only hides the keyboard.
 */
#include "map/search_bar/tk_search_bar.h"

#include "core/state/locations_mutable_array.h"
#include "core/util/hex_color.h"
#include "core/widgets/view_convert.h"
#include "platform/foundation/log.h"
#include "platform/ui/string_table.h"
#include "platform/ui/toolbar.h"

namespace tk {

namespace {

// Any kind other than Places or Members gets an empty placeholder.
std::string placeholderFor(int searchKind) {
  switch (searchKind) {
    case SearchKind::Places:
      return fm::ui::localizedString("LocationsSearchPlaceHolder");
    case SearchKind::Members:
      return fm::ui::localizedString("FriendsSearchPlaceHolder");
    default:
      return {};
  }
}

}  // namespace

// The bar must already be owned by a shared_ptr when configure calls shared_from_this, so
// construction and configuration stay together here.
std::shared_ptr<TKSearchBar> TKSearchBar::initWithFrame(fm::ui::Rect frame, int searchKind) {
  auto bar = std::make_shared<TKSearchBar>(frame, searchKind);
  bar->configure();
  return bar;
}

TKSearchBar::TKSearchBar(fm::ui::Rect frame, int searchKind) : SearchBar(frame), searchKind_(searchKind) {}

void TKSearchBar::configure() {
  // A flat bar: the background is an image of one plain colour, drawn from a view.
  fm::ui::View swatch(fm::ui::Rect{0, 0, 320, 100});
  swatch.setBackgroundColor(colorWithHexString(kBackgroundHex));
  setBackgroundImage(imageFromView(swatch));

  setTextFieldLeftView(nullptr);
  setPlaceholder(placeholderFor(searchKind_));

  // The buttons hold the bar weakly, so the toolbar the bar keeps does not keep the bar alive in
  // return. A press after the bar is gone does nothing.
  std::weak_ptr<TKSearchBar> weak = std::static_pointer_cast<TKSearchBar>(shared_from_this());
  auto cancel = std::make_shared<fm::ui::BarButtonItem>(kCancelTitle, fm::ui::BarButtonItemStyle::Bordered,
                                                        [weak](fm::ui::BarButtonItem&) {
                                                          if (auto self = weak.lock()) self->cancelNumberPad();
                                                        });
  auto search = std::make_shared<fm::ui::BarButtonItem>(kSearchTitle, fm::ui::BarButtonItemStyle::Bordered,
                                                        [weak](fm::ui::BarButtonItem&) {
                                                          if (auto self = weak.lock()) self->doneWithNumberPad();
                                                        });
  auto toolbar = std::make_shared<fm::ui::Toolbar>(fm::ui::Rect{0, 0, 320, 50});
  toolbar->setBarStyle(fm::ui::BarStyle::Default);
  // The flexible space pushes cancel to the left edge and search to the right edge.
  toolbar->setItems({cancel, fm::ui::BarButtonItem::flexibleSpace(), search});
  toolbar->sizeToFit();
  setInputAccessoryView(toolbar);
}

// Only direct subviews are searched, and the first TextField wins. The view is moved into that
// field, so the loop has to return right after.
void TKSearchBar::setTextFieldLeftView(fm::ui::ViewRef view) {
  for (const auto& sub : subviews()) {
    if (auto field = std::dynamic_pointer_cast<fm::ui::TextField>(sub)) {
      field->setLeftView(std::move(view));
      return;
    }
  }
}

void TKSearchBar::doneWithNumberPad() {
  // keep holds the bar alive through the calls below, even if resigning or the delegate drops
  // every other owner.
  auto keep = shared_from_this();
  resignFirstResponder();
  // One search text for both finders: this one replaces whatever was searched before, and an
  // empty bar clears the text search.
  TKLocationsMutableArray::searchString().replaceLast(fm::Value(text()));
  // The search string is replaced even when the delegate is gone; in that case no one is told.
  if (auto delegate = searchDelegate_.lock()) delegate->userHitSearchButton();
  fm::log::line("IN SEARCH BAR TRIMITE");
}

void TKSearchBar::cancelNumberPad() { resignFirstResponder(); }

}  // namespace tk
