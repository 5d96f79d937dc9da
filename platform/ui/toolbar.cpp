/*
 * Sizes and places the views that show a toolbar's items. setItems stores the items and rebuild
 * replaces the subviews, keeping itemViews_ parallel to items_: each item that is present and not
 * a space gets its custom view or a new BarItemButton, and every other entry gets nullptr.
 * layoutSubviews drops null items and passes the item/view pairs to layoutBarItems. That function
 * gives every non-flexible item its width and then splits what is left of the area among the
 * flexible spaces. Shared appearance defaults are applied in didMoveToWindow, and only to tint and
 * style the toolbar has not set itself.
 */
#include "platform/ui/toolbar.h"

#include <algorithm>

#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"

namespace fm::ui {

BarItemButton::BarItemButton(BarButtonItemRef item) : item_(std::move(item)) {
  setEnabled(item_->isEnabled());
}

bool BarItemButton::handleTap(Point) {
  if (item_->isEnabled()) item_->press();
  return true;
}

Size BarItemButton::sizeThatFits(Size) const {
  if (auto img = item_->image()) {
    // An image button is at least the item's width. Otherwise it is the image width plus 12 points
    // of padding, or no padding for Plain. Its height is at least 30, so a 20×20 image in a
    // non-Plain style gives 32×30.
    double pad = item_->style() == BarButtonItemStyle::Plain ? 0 : 12;
    return {std::max(item_->width(), img->width() + pad), std::max(30.0, img->height())};
  }
  // A title button measures its title on one line in a 17-point font, bold for Done. It adds 4
  // points for Plain or 16 otherwise, then raises the result to the item's width.
  Font f = item_->style() == BarButtonItemStyle::Done ? Font::boldSystem(17) : Font::system(17);
  double w = measureText(item_->title(), f, 0, LineBreakMode::Clip).width +
             (item_->style() == BarButtonItemStyle::Plain ? 4 : 16);
  return {std::max(item_->width(), w), 30};
}

void layoutBarItems(const std::vector<BarButtonItemRef>& items, const std::vector<ViewRef>& views,
                    Rect area) {
  const double gap = 6;
  std::vector<double> widths(items.size(), 0);
  double fixed = 0;
  int flexible = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& it = items[i];
    if (it->systemItem() == BarButtonSystemItem::FlexibleSpace) {
      ++flexible;
      continue;
    }
    if (it->systemItem() == BarButtonSystemItem::FixedSpace)
      widths[i] = it->width();
    else if (views[i])
      widths[i] = it->customView() ? views[i]->frame().width() : views[i]->sizeThatFits({}).width;
    fixed += widths[i];
  }
  // There is one gap before each item plus one after the last. For example, 3 items in a 320-wide
  // area with 200 points of fixed width leave 320 − 200 − 24 = 96 points for the flexible spaces.
  double gaps = items.empty() ? 0 : gap * (items.size() + 1);
  double spare = std::max(0.0, area.width() - fixed - gaps);
  double x = area.x() + gap;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Only flexible items divide by `flexible`, so the division happens only when `flexible` is at
    // least 1.
    double w = items[i]->systemItem() == BarButtonSystemItem::FlexibleSpace ? spare / flexible : widths[i];
    if (views[i]) {
      // Custom views keep their own height. Buttons are capped at the area's height. Either way
      // the view is centred vertically in the area.
      double h = items[i]->customView() ? views[i]->frame().height()
                                        : std::min(area.height(), views[i]->sizeThatFits({}).height);
      views[i]->setFrame({x, area.y() + (area.height() - h) / 2, w, h});
    }
    // x advances for spaces too, so both fixed and flexible spaces push the following items right.
    x += w + gap;
  }
}

// A function-local static: one mutable instance shared by every toolbar and read when a toolbar
// enters a window.
ToolbarAppearance& Toolbar::appearance() {
  static ToolbarAppearance a;
  return a;
}

void Toolbar::didMoveToWindow() {
  if (!window()) return;
  const ToolbarAppearance& a = appearance();
  if (a.tintColor && !ownTintColor()) setTintColor(a.tintColor);
  // ownStyle_ is set only by setBarStyle, so an explicitly chosen style is never overridden by the
  // appearance default.
  if (a.barStyle && !ownStyle_) style_ = *a.barStyle;
}

// The width is taken from the main screen at construction time and does not track it afterwards.
Toolbar::Toolbar() : Toolbar(Rect{0, 0, Screen::main().bounds().width(), kHeight}) {}

Toolbar::Toolbar(Rect frame) : View(frame) { setBackgroundColor(Color{0.97, 0.97, 0.97, 1}); }

// The animated flag is ignored; items are replaced at once.
void Toolbar::setItems(std::vector<BarButtonItemRef> items, bool) {
  items_ = std::move(items);
  rebuild();
}

void Toolbar::rebuild() {
  // Old item views leave the toolbar before the new ones are added, so a custom view that is still
  // in the list is removed and then added again.
  for (auto& v : itemViews_)
    if (v) v->removeFromSuperview();
  itemViews_.clear();
  for (const auto& item : items_) {
    ViewRef v;
    if (item && !item->isSpace()) {
      v = item->customView() ? item->customView() : std::make_shared<BarItemButton>(item);
      addSubview(v);
    }
    itemViews_.push_back(v);
  }
  setNeedsLayout();
}

// A linear search by pointer. It relies on rebuild pushing exactly one entry into itemViews_ per
// entry of items_.
ViewRef Toolbar::viewForItem(const BarButtonItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return itemViews_[i];
  return nullptr;
}

Size Toolbar::sizeThatFits(Size) const {
  double w = superview() ? superview()->bounds().width() : Screen::main().bounds().width();
  return {w, kHeight};
}

void Toolbar::layoutSubviews() {
  std::vector<BarButtonItemRef> items;
  std::vector<ViewRef> views;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]) {
      items.push_back(items_[i]);
      views.push_back(itemViews_[i]);
    }
  layoutBarItems(items, views, bounds());
}

}  // namespace fm::ui
