#pragma once

// A one-line text field. Tapping it (or becomeFirstResponder) starts editing: the delegate may
// decline, is told editing began, and the keyboard shows with the field's input view and
// input accessory view. Typing goes through insertText (the automation's `type`).

#include <memory>

#include "platform/foundation/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"

namespace fm::ui {

class TextField;

// Every operation is optional: the defaults allow and do nothing.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  // `replacement` is about to replace `length` UTF-8 bytes at `location`.
  virtual bool textFieldShouldChangeCharacters(TextField&, std::size_t location, std::size_t length,
                                               const std::string& replacement) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  EmailAddress,
  DecimalPad
};
enum class ReturnKeyType { Default, Go, Next, Done, Search, Send };
enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control {
 public:
  TextField();
  explicit TextField(Rect frame);

  std::string kind() const override { return "TextField"; }
  // What the field shows: its text (dots when secure), else nothing (the placeholder is
  // separate so a dump tells the two apart).
  std::string text() const override;
  const std::string& value() const { return text_; }
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }

  Font font() const { return font_; }
  void setFont(Font font) { font_ = std::move(font); }
  Color textColor() const { return textColor_; }
  void setTextColor(Color color) { textColor_ = color; }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
  // How many lines the text may take while the field is not being edited: 1 (the default) keeps
  // it on one line cut at the edge; more (0: no limit) wraps it at word boundaries within the
  // text rectangle. Edited text is always one line.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines) { lines_ = lines < 0 ? 0 : lines; }
  TextBorderStyle borderStyle() const { return border_; }
  void setBorderStyle(TextBorderStyle style) { border_ = style; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure) { secure_ = secure; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }

  // Views inside the field at its ends (a search field's magnifier...), nullptr for none.
  ViewRef leftView() const { return leftView_; }
  void setLeftView(ViewRef view);
  ViewMode leftViewMode() const { return leftMode_; }
  void setLeftViewMode(ViewMode mode) { leftMode_ = mode; }
  ViewRef rightView() const { return rightView_; }
  void setRightView(ViewRef view);
  ViewMode rightViewMode() const { return rightMode_; }
  void setRightViewMode(ViewMode mode) { rightMode_ = mode; }

  std::weak_ptr<TextFieldDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

  ViewRef inputView() const override { return inputView_; }
  void setInputView(ViewRef view) { inputView_ = std::move(view); }
  ViewRef inputAccessoryView() const override { return accessoryView_; }
  void setInputAccessoryView(ViewRef view) { accessoryView_ = std::move(view); }

  bool isEditing() const { return editing_; }
  bool canBecomeFirstResponder() const override { return isEnabled(); }
  bool handleTap(Point point) override;

  // Typing, as the keyboard delivers it. Each asks the delegate first; an accepted change
  // sends EditingChanged. insertText answers whether the text was taken.
  bool insertText(const std::string& text);
  void deleteBackward();
  // The keyboard's return key: asks textFieldShouldReturn, then sends EditingDidEndOnExit.
  void pressReturn();

  // The rectangle the text (or placeholder) is drawn in, between the side views.
  Rect textRect() const;
  Rect leftViewRect() const;
  Rect rightViewRect() const;
  void layoutSubviews() override;

 protected:
  bool shouldBecomeFirstResponder() override;
  void didBecomeFirstResponder() override;
  bool shouldResignFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  std::string text_;
  std::string placeholder_;
  Font font_ = Font::system(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  TextBorderStyle border_ = TextBorderStyle::None;
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  bool clearsOnBegin_ = false;
  ViewRef leftView_, rightView_;
  ViewMode leftMode_ = ViewMode::Never, rightMode_ = ViewMode::Never;
  std::weak_ptr<TextFieldDelegate> delegate_;
  ViewRef inputView_, accessoryView_;
  bool editing_ = false;
};

}  // namespace fm::ui
