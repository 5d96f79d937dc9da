#pragma once

// A label: read-only text in one font and colour. It measures through text_metrics.h, so its
// sizes follow the renderer's fonts once the renderer has installed its measurer.

#include "platform/foundation/color.h"
#include "platform/ui/font.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/view.h"

namespace fm::ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

class Label : public View {
 public:
  Label();
  explicit Label(Rect frame);

  std::string kind() const override { return "Label"; }
  std::string text() const override { return text_; }
  void setText(std::string text);

  Font font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  // 0 = as many lines as fit; 1 by default.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode mode) { lineBreak_ = mode; }
  // Shrinking a one-line text to fit the width, down to minimumScaleFactor of the font size.
  // A factor above 1 is read as the smallest font size in points (the older form of this
  // setting); either way the text never grows beyond its font.
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { adjusts_ = adjusts; }
  double minimumScaleFactor() const { return minScale_; }
  void setMinimumScaleFactor(double factor) { minScale_ = factor; }
  // A disabled label draws greyed.
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  Color highlightedTextColor() const { return highlightedColor_; }
  void setHighlightedTextColor(Color color) { highlightedColor_ = color; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  Color shadowColor() const { return shadowColor_; }
  void setShadowColor(Color color) { shadowColor_ = color; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) { shadowOffset_ = offset; }

  // The font the text is drawn with in the current width: the label's font, or a smaller one
  // when the label shrinks its text to fit.
  Font effectiveFont() const;
  // The colour the text is drawn with (greyed when disabled, highlighted colour when on).
  Color effectiveTextColor() const;
  // The line break the text is laid out with (a one-line label cuts instead of wrapping).
  LineBreakMode effectiveLineBreakMode() const;

  Size sizeThatFits(Size size) const override;

 private:
  std::string text_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
  bool adjusts_ = false;
  double minScale_ = 0;
  bool enabled_ = true;
  Color highlightedColor_ = Color::white();
  bool highlighted_ = false;
  Color shadowColor_ = Color::clear();
  Size shadowOffset_{0, -1};
};

}  // namespace fm::ui
