#include "platform/ui/label.h"

#include <algorithm>
#include <cmath>

namespace fm::ui {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(std::string text) {
  text_ = std::move(text);
  setNeedsLayout();
}

void Label::setFont(Font font) {
  font_ = std::move(font);
  setNeedsLayout();
}

void Label::setNumberOfLines(int lines) { lines_ = std::max(0, lines); }

LineBreakMode Label::effectiveLineBreakMode() const {
  return lines_ == 1 && (lineBreak_ == LineBreakMode::WordWrap || lineBreak_ == LineBreakMode::CharWrap)
             ? LineBreakMode::Clip
             : lineBreak_;
}

Font Label::effectiveFont() const {
  if (!adjusts_ || lines_ != 1 || text_.empty() || bounds().width() <= 0) return font_;
  Size natural = measureText(text_, font_, 0, LineBreakMode::Clip);
  if (natural.width <= bounds().width()) return font_;
  // A factor above 1 names the smallest size in points.
  double floorScale = minScale_ <= 0   ? 0.0
                      : minScale_ <= 1 ? minScale_
                                       : std::min(1.0, minScale_ / font_.pointSize());
  double scale = std::max(floorScale, bounds().width() / natural.width);
  double size = std::max(1.0, std::floor(font_.pointSize() * scale * 2) / 2);  // half-point steps
  return font_.withSize(std::min(size, font_.pointSize()));
}

Color Label::effectiveTextColor() const {
  if (!enabled_) return Color{0.5, 0.5, 0.5, textColor_.a};
  if (highlighted_) return highlightedColor_;
  return textColor_;
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  double width = size.width > 0 ? size.width : 0;
  LineBreakMode mode = lines_ == 1 ? LineBreakMode::Clip : lineBreak_;
  if (lines_ != 1 && mode != LineBreakMode::CharWrap) mode = LineBreakMode::WordWrap;
  Size s = measureText(text_, font_, lines_ == 1 ? 0.0 : width, mode);
  if (lines_ > 0) s.height = std::min(s.height, std::ceil(lines_ * font_.lineHeight()));
  return s;
}

}  // namespace fm::ui
