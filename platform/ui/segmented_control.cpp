#include "platform/ui/segmented_control.h"

#include <algorithm>

#include "platform/ui/text_metrics.h"

namespace fm::ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles)
    : titles_(std::move(titles)), segmentEnabled_(titles_.size(), true) {}

std::string SegmentedControl::text() const {
  std::string out;
  for (std::size_t i = 0; i < titles_.size(); ++i) out += (i ? "|" : "") + titles_[i];
  return out;
}

std::string SegmentedControl::titleForSegment(int index) const {
  return index >= 0 && index < numberOfSegments() ? titles_[index] : std::string();
}

void SegmentedControl::setTitle(std::string title, int index) {
  if (index >= 0 && index < numberOfSegments()) titles_[index] = std::move(title);
}

void SegmentedControl::insertSegment(std::string title, int index) {
  index = std::clamp(index, 0, numberOfSegments());
  titles_.insert(titles_.begin() + index, std::move(title));
  segmentEnabled_.insert(segmentEnabled_.begin() + index, true);
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeAllSegments() {
  titles_.clear();
  segmentEnabled_.clear();
  selected_ = kNoSegment;
}

bool SegmentedControl::isEnabledForSegment(int index) const {
  return index >= 0 && index < numberOfSegments() && segmentEnabled_[index];
}

void SegmentedControl::setEnabled(bool enabled, int index) {
  if (index >= 0 && index < numberOfSegments()) segmentEnabled_[index] = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  selected_ = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
}

Rect SegmentedControl::segmentRect(int index) const {
  int n = numberOfSegments();
  if (index < 0 || index >= n) return {};
  double w = bounds().width() / n;
  return {index * w, 0, w, bounds().height()};
}

int SegmentedControl::segmentAt(Point p) const {
  for (int i = 0; i < numberOfSegments(); ++i)
    if (segmentRect(i).contains(p)) return i;
  return kNoSegment;
}

void SegmentedControl::tapSegment(int index) {
  if (!isEnabled() || !isEnabledForSegment(index)) return;
  auto keep = weak_from_this().lock();
  bool changed = momentary_ || selected_ != index;
  selected_ = index;
  if (changed) sendActions(ControlEvent::ValueChanged);
  if (momentary_) selected_ = kNoSegment;
}

bool SegmentedControl::handleTap(Point point) {
  int i = segmentAt(point);
  if (i != kNoSegment) tapSegment(i);
  return true;
}

Size SegmentedControl::sizeThatFits(Size) const {
  double widest = 0;
  Font f = Font::system(13);
  for (const auto& t : titles_) widest = std::max(widest, measureText(t, f, 0, LineBreakMode::Clip).width);
  double h = style_ == SegmentedControlStyle::Bar ? 30 : 29;
  return {(widest + 20) * std::max(1, numberOfSegments()), h};
}

}  // namespace fm::ui
