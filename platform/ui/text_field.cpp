#include "platform/ui/text_field.h"

#include <algorithm>

#include "platform/ui/window.h"

namespace fm::ui {

namespace {

std::size_t utf8Count(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The byte length of the last UTF-8 character of a text.
std::size_t lastCharBytes(const std::string& s) {
  std::size_t i = s.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) break;
  }
  return s.size() - i;
}

}  // namespace

TextField::TextField() = default;
TextField::TextField(Rect frame) : Control(frame) {}

std::string TextField::text() const {
  if (!secure_) return text_;
  std::string dots;
  for (std::size_t i = 0, n = utf8Count(text_); i < n; ++i) dots += "\u2022";
  return dots;
}

void TextField::setText(std::string text) { text_ = std::move(text); }

void TextField::setLeftView(ViewRef view) {
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(view);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
}

void TextField::setRightView(ViewRef view) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(view);
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
}

namespace {
bool showsIn(ViewMode mode, bool editing) {
  return mode == ViewMode::Always || (mode == ViewMode::WhileEditing && editing) ||
         (mode == ViewMode::UnlessEditing && !editing);
}
}  // namespace

Rect TextField::leftViewRect() const {
  if (!leftView_ || !showsIn(leftMode_, editing_)) return {};
  Size s = leftView_->frame().size;
  return {0, (bounds().height() - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRect() const {
  if (!rightView_ || !showsIn(rightMode_, editing_)) return {};
  Size s = rightView_->frame().size;
  return {bounds().width() - s.width, (bounds().height() - s.height) / 2, s.width, s.height};
}

Rect TextField::textRect() const {
  double pad = border_ == TextBorderStyle::None ? 0 : 7;
  double left = std::max(pad, leftViewRect().maxX());
  Rect rv = rightViewRect();
  double right = rv.isEmpty() ? bounds().width() - pad : rv.minX();
  return {left, 0, std::max(0.0, right - left), bounds().height()};
}

void TextField::layoutSubviews() {
  if (leftView_) {
    leftView_->setHidden(!showsIn(leftMode_, editing_));
    if (!leftView_->isHidden()) leftView_->setFrame(leftViewRect());
  }
  if (rightView_) {
    rightView_->setHidden(!showsIn(rightMode_, editing_));
    if (!rightView_->isHidden()) rightView_->setFrame(rightViewRect());
  }
}

bool TextField::handleTap(Point) {
  if (!isEnabled()) return true;
  becomeFirstResponder();
  return true;
}

bool TextField::shouldBecomeFirstResponder() {
  if (auto d = delegate_.lock()) return d->textFieldShouldBeginEditing(*this);
  return true;
}

void TextField::didBecomeFirstResponder() {
  editing_ = true;
  if (clearsOnBegin_) text_.clear();
  setNeedsLayout();
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
  sendActions(ControlEvent::EditingDidBegin);
}

bool TextField::shouldResignFirstResponder() {
  if (auto d = delegate_.lock()) return d->textFieldShouldEndEditing(*this);
  return true;
}

void TextField::didResignFirstResponder() {
  editing_ = false;
  setNeedsLayout();
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
  sendActions(ControlEvent::EditingDidEnd);
}

bool TextField::insertText(const std::string& text) {
  if (auto d = delegate_.lock())
    if (!d->textFieldShouldChangeCharacters(*this, text_.size(), 0, text)) return false;
  text_ += text;
  sendActions(ControlEvent::EditingChanged);
  return true;
}

void TextField::deleteBackward() {
  if (text_.empty()) return;
  std::size_t n = lastCharBytes(text_);
  if (auto d = delegate_.lock())
    if (!d->textFieldShouldChangeCharacters(*this, text_.size() - n, n, "")) return;
  text_.erase(text_.size() - n);
  sendActions(ControlEvent::EditingChanged);
}

void TextField::pressReturn() {
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock())
    if (!d->textFieldShouldReturn(*this)) return;
  sendActions(ControlEvent::EditingDidEndOnExit);
}

}  // namespace fm::ui
