#pragma once

// A scroll view: a window onto content larger than itself. The content offset is the bounds
// origin, so subviews placed in content coordinates move as it scrolls. Animated scrolls run
// on the run loop's clock (0.3 seconds) and end with scrollViewDidEndScrollingAnimation.

#include <memory>

#include "platform/ui/view.h"

namespace fm::ui {

class ScrollView;

class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

class ScrollView : public View {
 public:
  static constexpr double kAnimatedScrollDuration = 0.3;

  ScrollView();
  explicit ScrollView(Rect frame);

  std::string kind() const override { return "ScrollView"; }

  Size contentSize() const { return contentSize_; }
  // A new size; an offset past the end of smaller content comes back to its end at once.
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Moves to an offset. Unanimated: at once, telling the delegate it scrolled. Animated: the
  // offset slides there on the clock; the delegate hears each step and the end.
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset() const { return inset_; }
  // New insets; an offset the new ones no longer allow comes back within them at once (room
  // taken away below the content, when the keyboard goes, leaves no gap past its end).
  void setContentInset(EdgeInsets inset);
  // Scrolls the least amount that brings `rect` (content coordinates) into view.
  void scrollRectToVisible(Rect rect, bool animated);
  // The offsets the content may take (inset included).
  Point minContentOffset() const;
  Point maxContentOffset() const;

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool on) { paging_ = on; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on) { scrollEnabled_ = on; }
  bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  bool showsHorizontalScrollIndicator() const { return showsH_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsH_ = on; }
  bool showsVerticalScrollIndicator() const { return showsV_; }
  void setShowsVerticalScrollIndicator(bool on) { showsV_ = on; }
  bool scrollsToTop() const { return scrollsToTop_; }
  void setScrollsToTop(bool on) { scrollsToTop_ = on; }

  std::weak_ptr<ScrollViewDelegate> scrollDelegate() const { return delegate_; }
  void setScrollDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // A person's swipe that moves the content by (dx, dy) points: dragging, then (with paging)
  // settling on the nearest page in the direction of the swipe, clamped to the content.
  void drag(double dx, double dy);
  bool isScrollAnimating() const { return animating_; }

  // Where the offset is right now (an animated scroll moves it over time).
  Point presentationContentOffset() const;

 protected:
  void boundsOriginChanged() override;
  // Subclasses re-lay their content when the offset moves (tables place their rows).
  virtual void contentOffsetChanged() {}

 private:
  Point clamp(Point p) const;
  // An offset the content and insets no longer allow moves, unanimated, to the nearest they do.
  void keepOffsetWithinContent();
  void notifyScrolled();

  Size contentSize_;
  EdgeInsets inset_;
  bool paging_ = false;
  bool scrollEnabled_ = true;
  bool bounces_ = true;
  bool showsH_ = true, showsV_ = true;
  bool scrollsToTop_ = true;
  bool animating_ = false;
  int scrollGeneration_ = 0;
  std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace fm::ui
