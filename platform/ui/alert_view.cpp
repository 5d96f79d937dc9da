#include "platform/ui/alert_view.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/text_metrics.h"

namespace fm::ui {

// A button of an alert or a sheet: it answers with its index.
class AlertButton : public Button {
 public:
  AlertButton(std::string title, int index, std::function<void(int)> choose)
      : index_(index), choose_(std::move(choose)) {
    setTitle(std::move(title));
    setTitleColor(colors::defaultTint());
  }
  std::string kind() const override { return "AlertButton"; }
  bool handleTap(Point) override {
    auto c = choose_;
    c(index_);
    return true;
  }

 private:
  int index_;
  std::function<void(int)> choose_;
};

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
  if (!cancelButtonTitle.empty()) {
    buttons_.push_back(std::move(cancelButtonTitle));
    cancelIndex_ = 0;
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
  setBackgroundColor(Color{0, 0, 0, 0.4});
  box_ = std::make_shared<View>();
  box_->setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
  box_->layer().cornerRadius = 7;
  box_->setClipsToBounds(true);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::boldSystem(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  messageLabel_ = std::make_shared<Label>();
  messageLabel_->setFont(Font::system(14));
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  textArea_ = std::make_shared<ScrollView>();
  textArea_->setClipsToBounds(true);
  textArea_->addSubview(titleLabel_);
  textArea_->addSubview(messageLabel_);
  box_->addSubview(textArea_);
  addSubview(box_);
  rebuild();
}

void AlertView::setTitle(std::string title) {
  title_ = std::move(title);
  rebuild();
}

void AlertView::setMessage(std::string message) {
  message_ = std::move(message);
  rebuild();
}

int AlertView::addButton(std::string title) {
  buttons_.push_back(std::move(title));
  rebuild();
  return numberOfButtons() - 1;
}

std::string AlertView::buttonTitle(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[index] : std::string();
}

int AlertView::indexOfButton(const std::string& title) const {
  auto it = std::find(buttons_.begin(), buttons_.end(), title);
  return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

int AlertView::firstOtherButtonIndex() const {
  for (int i = 0; i < numberOfButtons(); ++i)
    if (i != cancelIndex_) return i;
  return -1;
}

void AlertView::rebuild() {
  titleLabel_->setText(title_);
  messageLabel_->setText(message_);
  for (auto& v : std::vector<ViewRef>(box_->subviews()))
    if (std::dynamic_pointer_cast<Button>(v)) v->removeFromSuperview();
  // The buttons live inside the alert's box, so they never outlive the alert.
  AlertView* self = this;
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto b = std::make_shared<AlertButton>(buttons_[i], i, [self](int index) { self->clickButton(index); });
    if (i == cancelIndex_) b->titleLabel().setFont(Font::boldSystem(17));
    box_->addSubview(b);
  }
  setNeedsLayout();
}

void AlertView::layoutSubviews() {
  const double pad = 16, inner = kWidth - 2 * pad;
  double y = 20;
  Size t = measureText(title_, titleLabel_->font(), inner, LineBreakMode::WordWrap);
  titleLabel_->setFrame({pad, y, inner, t.height});
  y += t.height + (message_.empty() ? 0 : 6);
  Size m = measureText(message_, messageLabel_->font(), inner, LineBreakMode::WordWrap);
  messageLabel_->setFrame({pad, y, inner, m.height});
  const double textHeight = y + m.height + 20;
  // Two buttons side by side, otherwise one under the other (the cancel button last).
  std::vector<std::shared_ptr<Button>> buttons;
  for (auto& v : box_->subviews())
    if (auto b = std::dynamic_pointer_cast<Button>(v)) buttons.push_back(b);
  const double buttonsHeight =
      buttons.size() == 2 ? kButtonHeight : kButtonHeight * static_cast<double>(buttons.size());
  // The texts get what the screen leaves beside the buttons, and scroll within it when longer.
  const double room = std::max(0.0, bounds().height() - 2 * kScreenMargin - buttonsHeight);
  const double textArea = std::min(textHeight, room);
  textArea_->setFrame({0, 0, kWidth, textArea});
  textArea_->setContentSize({kWidth, textHeight});
  y = textArea;
  if (buttons.size() == 2) {
    for (std::size_t i = 0; i < 2; ++i) buttons[i]->setFrame({i * kWidth / 2, y, kWidth / 2, kButtonHeight});
    y += kButtonHeight;
  } else {
    std::vector<std::shared_ptr<Button>> order;
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (static_cast<int>(i) != cancelIndex_) order.push_back(buttons[i]);
    if (cancelIndex_ >= 0 && cancelIndex_ < static_cast<int>(buttons.size()))
      order.push_back(buttons[cancelIndex_]);
    for (auto& b : order) {
      b->setFrame({0, y, kWidth, kButtonHeight});
      y += kButtonHeight;
    }
  }
  box_->setFrame(
      {(bounds().width() - kWidth) / 2, std::max(kScreenMargin, (bounds().height() - y) / 2), kWidth, y});
}

void AlertView::show() {
  auto window = Application::shared().keyWindow();
  if (!window) {
    log::line("Alert \"" + title_ + "\" has no window to show in");
    return;
  }
  if (visible_) return;
  visible_ = true;
  setFrame(window->bounds());
  window->addOverlay(weak_from_this().lock());
  layoutIfNeeded();
}

bool AlertView::clickButton(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  close(index, true);
  return true;
}

bool AlertView::clickButton(const std::string& title) { return clickButton(indexOfButton(title)); }

void AlertView::dismiss(int buttonIndex, bool) {
  if (visible_) close(buttonIndex, false);
}

void AlertView::close(int index, bool clicked) {
  auto keep = weak_from_this().lock();
  if (clicked)
    if (auto d = delegate_.lock()) d->alertViewClickedButton(*this, index);
  if (auto d = delegate_.lock()) d->alertViewWillDismiss(*this, index);
  visible_ = false;
  removeFromSuperview();
  if (auto d = delegate_.lock()) d->alertViewDidDismiss(*this, index);
}

}  // namespace fm::ui
