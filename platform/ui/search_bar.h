#pragma once

// A search bar: a text field (a direct subview, the first text field among its subviews) on a
// bar background. The field's left view is the magnifier until someone replaces it.

#include "platform/ui/image.h"
#include "platform/ui/text_field.h"
#include "platform/ui/toolbar.h"

namespace fm::ui {

class SearchBar : public View {
 public:
  static constexpr double kHeight = 44;

  SearchBar();
  explicit SearchBar(Rect frame);

  std::string kind() const override { return "SearchBar"; }
  std::string text() const override { return field_->value(); }
  void setText(std::string text) { field_->setText(std::move(text)); }
  std::string placeholder() const { return field_->placeholder(); }
  void setPlaceholder(std::string placeholder) { field_->setPlaceholder(std::move(placeholder)); }
  ImageRef backgroundImage() const { return background_; }
  void setBackgroundImage(ImageRef image) { background_ = std::move(image); }
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle style) { style_ = style; }
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> tint) { barTint_ = tint; }
  ViewRef inputAccessoryView() const override { return field_->inputAccessoryView(); }
  void setInputAccessoryView(ViewRef view) { field_->setInputAccessoryView(std::move(view)); }

  // The field the text is typed into.
  const std::shared_ptr<TextField>& searchField() const { return field_; }
  // Editing happens in the field: the bar hands first responder to it.
  bool canBecomeFirstResponder() const override { return field_->canBecomeFirstResponder(); }
  bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
  bool resignFirstResponder() override { return field_->resignFirstResponder(); }
  bool isFirstResponder() const override { return field_->isFirstResponder(); }
  bool focus() { return becomeFirstResponder(); }
  bool unfocus() { return resignFirstResponder(); }
  bool handleTap(Point point) override {
    focus();
    return true;
  }

  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<TextField> field_;
  ImageRef background_;
  BarStyle style_ = BarStyle::Default;
  std::optional<Color> barTint_;
};

}  // namespace fm::ui
