#pragma once

// A multi-line text view (editable or not) inside a scroll view. Its content is measured again
// whenever what it depends on changes (text, font, width, insets), so it always scrolls to the
// end of the text as drawn, whatever order a layout sets them in.

#include <memory>

#include "platform/foundation/color.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"

namespace fm::ui {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textViewShouldChangeText(TextView&, std::size_t location, std::size_t length,
                                        const std::string& replacement) {
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public ScrollView {
 public:
  // The text sits this far inside the container's sides, as on the phone.
  static constexpr double kLinePadding = 5;

  TextView();
  explicit TextView(Rect frame);

  std::string kind() const override { return "TextView"; }
  std::string text() const override { return text_; }
  void setText(std::string text);
  Font font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  bool isEditable() const { return editable_; }
  void setEditable(bool editable);
  bool isSelectable() const { return selectable_; }
  void setSelectable(bool selectable) { selectable_ = selectable; }
  EdgeInsets textContainerInset() const { return textInset_; }
  void setTextContainerInset(EdgeInsets inset);
  // The width the text wraps at in a view `width` points wide: inside the container's side
  // insets and the line padding on each side, never below 0. The view measures its content at
  // it and the renderer draws the text at it.
  double wrapWidth(double width) const;

  std::weak_ptr<TextViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  ViewRef inputView() const override { return inputView_; }
  void setInputView(ViewRef view) { inputView_ = std::move(view); }
  ViewRef inputAccessoryView() const override { return accessoryView_; }
  void setInputAccessoryView(ViewRef view) { accessoryView_ = std::move(view); }

  bool isEditing() const { return editing_; }
  bool canBecomeFirstResponder() const override { return editable_; }
  bool handleTap(Point point) override;
  bool insertText(const std::string& text);
  void deleteBackward();

 protected:
  void boundsSizeChanged(Size oldSize) override;
  bool shouldBecomeFirstResponder() override;
  void didBecomeFirstResponder() override;
  bool shouldResignFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void updateContentSize();

  std::string text_;
  Font font_ = Font::system(12);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool editable_ = true;
  bool selectable_ = true;
  EdgeInsets textInset_{8, 0, 8, 0};
  std::weak_ptr<TextViewDelegate> delegate_;
  ViewRef inputView_, accessoryView_;
  bool editing_ = false;
};

}  // namespace fm::ui
