#pragma once

// A segmented control: a row of titled segments; tapping one selects it and sends
// ValueChanged. A momentary control forgets the selection once its actions have run.

#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace fm::ui {

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };

class SegmentedControl : public Control {
 public:
  static constexpr int kNoSegment = -1;

  explicit SegmentedControl(std::vector<std::string> titles = {});

  std::string kind() const override { return "SegmentedControl"; }
  // The titles joined with "|" (a dump shows every segment).
  std::string text() const override;

  int numberOfSegments() const { return static_cast<int>(titles_.size()); }
  std::string titleForSegment(int index) const;
  void setTitle(std::string title, int index);
  void insertSegment(std::string title, int index);
  void removeAllSegments();
  bool isEnabledForSegment(int index) const;
  void setEnabled(bool enabled, int index);
  using Control::setEnabled;

  int selectedSegmentIndex() const { return selected_; }
  // Setting it from code sends no action.
  void setSelectedSegmentIndex(int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  SegmentedControlStyle style() const { return style_; }
  void setStyle(SegmentedControlStyle style) { style_ = style; }

  // The segment a point falls in, or kNoSegment; each segment's rectangle.
  int segmentAt(Point point) const;
  Rect segmentRect(int index) const;
  // A person's tap on a segment (what handleTap does for the segment under the point).
  void tapSegment(int index);
  bool handleTap(Point point) override;
  Size sizeThatFits(Size size) const override;

 private:
  std::vector<std::string> titles_;
  std::vector<bool> segmentEnabled_;
  int selected_ = kNoSegment;
  bool momentary_ = false;
  SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
};

}  // namespace fm::ui
