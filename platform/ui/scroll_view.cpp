#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/dispatch/dispatch.h"
#include "platform/ui/animation.h"

namespace fm::ui {

ScrollView::ScrollView() { setClipsToBounds(true); }
ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

void ScrollView::setContentSize(Size size) {
  // The same size again changes nothing, so a layout that sets it does not ask for another.
  if (size == contentSize_) return;
  contentSize_ = size;
  setNeedsLayout();
  keepOffsetWithinContent();
}

void ScrollView::setContentInset(EdgeInsets inset) {
  inset_ = inset;
  keepOffsetWithinContent();
}

void ScrollView::keepOffsetWithinContent() {
  Point now = contentOffset(), allowed = clamp(now);
  if (allowed != now) setContentOffset(allowed, false);
}

Point ScrollView::minContentOffset() const { return {-inset_.left, -inset_.top}; }

Point ScrollView::maxContentOffset() const {
  Point lo = minContentOffset();
  return {std::max(lo.x, contentSize_.width + inset_.right - bounds().width()),
          std::max(lo.y, contentSize_.height + inset_.bottom - bounds().height())};
}

Point ScrollView::clamp(Point p) const {
  Point lo = minContentOffset(), hi = maxContentOffset();
  return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::notifyScrolled() {
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->scrollViewDidScroll(*this);
}

void ScrollView::boundsOriginChanged() {
  contentOffsetChanged();
  notifyScrolled();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  Rect b = bounds();
  Rect target{offset, b.size};
  int generation = ++scrollGeneration_;
  if (!animated || offset == b.origin) {
    animating_ = false;
    performWithoutAnimation([&] { setBounds(target); });
    return;
  }
  animating_ = true;
  std::weak_ptr<View> weak = weak_from_this();
  animate(
      kAnimatedScrollDuration, {0, AnimationCurve::EaseInOut}, [&] { setBounds(target); },
      [weak, generation](bool finished) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->scrollGeneration_ != generation) return;
        self->animating_ = false;
        if (auto d = self->delegate_.lock()) d->scrollViewDidEndScrollingAnimation(*self);
      });
}

Point ScrollView::presentationContentOffset() const { return presentationBounds().origin; }

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
  Rect b = bounds();
  Point o = b.origin;
  if (rect.maxY() > b.maxY()) o.y = rect.maxY() - b.height();
  if (rect.minY() < o.y) o.y = rect.minY();
  if (rect.maxX() > b.maxX()) o.x = rect.maxX() - b.width();
  if (rect.minX() < o.x) o.x = rect.minX();
  setContentOffset(clamp(o), animated);
}

void ScrollView::drag(double dx, double dy) {
  if (!scrollEnabled_) return;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->scrollViewWillBeginDragging(*this);
  Point start = contentOffset();
  Point p = clamp({start.x + dx, start.y + dy});
  if (paging_) {
    double w = bounds().width(), h = bounds().height();
    auto settle = [](double from, double to, double page) {
      if (page <= 0) return to;
      double base = std::round(from / page) * page;
      if (to > from + 1e-9) return base + page;
      if (to < from - 1e-9) return base - page;
      return base;
    };
    if (dx != 0) p.x = settle(start.x, p.x, w);
    if (dy != 0) p.y = settle(start.y, p.y, h);
    p = clamp(p);
  }
  performWithoutAnimation([&] { setBounds({p, bounds().size}); });
  if (auto d = delegate_.lock()) d->scrollViewDidEndDragging(*this, false);
  if (auto d = delegate_.lock()) d->scrollViewDidEndDecelerating(*this);
}

}  // namespace fm::ui
