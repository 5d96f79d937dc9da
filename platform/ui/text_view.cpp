#include "platform/ui/text_view.h"

#include <algorithm>

#include "platform/ui/text_metrics.h"

namespace fm::ui {

TextView::TextView() = default;
TextView::TextView(Rect frame) : ScrollView(frame) {}

void TextView::setText(std::string text) {
  text_ = std::move(text);
  updateContentSize();
}

void TextView::setFont(Font font) {
  font_ = std::move(font);
  updateContentSize();
}

void TextView::setTextContainerInset(EdgeInsets inset) {
  textInset_ = inset;
  updateContentSize();
}

void TextView::boundsSizeChanged(Size oldSize) {
  ScrollView::boundsSizeChanged(oldSize);
  if (oldSize.width != bounds().width()) updateContentSize();
}

void TextView::setEditable(bool editable) {
  editable_ = editable;
  if (!editable && isFirstResponder()) resignFirstResponder();
}

double TextView::wrapWidth(double width) const {
  return std::max(0.0, width - textInset_.left - textInset_.right - 2 * kLinePadding);
}

void TextView::updateContentSize() {
  Size s = measureText(text_, font_, wrapWidth(bounds().width()), LineBreakMode::WordWrap);
  setContentSize({bounds().width(), s.height + textInset_.top + textInset_.bottom});
}

bool TextView::handleTap(Point) {
  if (editable_) becomeFirstResponder();
  return true;
}

bool TextView::shouldBecomeFirstResponder() {
  if (auto d = delegate_.lock()) return d->textViewShouldBeginEditing(*this);
  return true;
}

void TextView::didBecomeFirstResponder() {
  editing_ = true;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
}

bool TextView::shouldResignFirstResponder() {
  if (auto d = delegate_.lock()) return d->textViewShouldEndEditing(*this);
  return true;
}

void TextView::didResignFirstResponder() {
  editing_ = false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
}

bool TextView::insertText(const std::string& text) {
  if (!editable_) return false;
  if (auto d = delegate_.lock())
    if (!d->textViewShouldChangeText(*this, text_.size(), 0, text)) return false;
  text_ += text;
  updateContentSize();
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
  return true;
}

void TextView::deleteBackward() {
  if (!editable_ || text_.empty()) return;
  std::size_t i = text_.size();
  while (i > 0) {
    --i;
    if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) break;
  }
  if (auto d = delegate_.lock())
    if (!d->textViewShouldChangeText(*this, i, text_.size() - i, "")) return;
  text_.erase(i);
  updateContentSize();
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
}

}  // namespace fm::ui
