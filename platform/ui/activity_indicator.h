#pragma once

// A spinning activity indicator; it hides when stopped unless told otherwise.

#include "platform/ui/view.h"

namespace fm::ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style);

  std::string kind() const override { return "ActivityIndicator"; }
  ActivityIndicatorStyle style() const { return style_; }
  void setStyle(ActivityIndicatorStyle style) { style_ = style; }
  std::optional<Color> color() const { return color_; }
  void setColor(std::optional<Color> color) { color_ = color; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The spinner's own size (20 points, 37 for the large style), centred in the bounds.
  Size spinnerSize() const;
  Size sizeThatFits(Size size) const override { return spinnerSize(); }

 private:
  ActivityIndicatorStyle style_;
  std::optional<Color> color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace fm::ui
