#include "platform/ui/action_sheet.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/colors.h"
#include "platform/ui/text_metrics.h"

namespace fm::ui {

namespace {

class SheetButton : public Button {
 public:
  SheetButton(std::string title, int index, ActionSheet* sheet) : index_(index), sheet_(sheet) {
    setTitle(std::move(title));
    setTitleColor(colors::defaultTint());
    setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
  }
  std::string kind() const override { return "SheetButton"; }
  bool handleTap(Point) override {
    sheet_->clickButton(index_);
    return true;
  }

 private:
  int index_;
  ActionSheet* sheet_;  // the sheet owns its buttons
};

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::string cancelButtonTitle, std::string destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  if (!destructiveButtonTitle.empty()) {
    destructiveIndex_ = 0;
    buttons_.push_back(std::move(destructiveButtonTitle));
  }
  for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
  if (!cancelButtonTitle.empty()) {
    cancelIndex_ = static_cast<int>(buttons_.size());
    buttons_.push_back(std::move(cancelButtonTitle));
  }
  setBackgroundColor(Color{0, 0, 0, 0.4});
  panel_ = std::make_shared<View>();
  addSubview(panel_);
  rebuild();
}

std::string ActionSheet::buttonTitle(int index) const {
  return index >= 0 && index < numberOfButtons() ? buttons_[index] : std::string();
}

int ActionSheet::indexOfButton(const std::string& title) const {
  auto it = std::find(buttons_.begin(), buttons_.end(), title);
  return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

void ActionSheet::rebuild() {
  panel_->removeAllSubviews();
  if (!title_.empty()) {
    auto label = std::make_shared<Label>();
    label->setText(title_);
    label->setFont(Font::system(13));
    label->setTextColor(Color{0.56, 0.56, 0.58, 1});
    label->setTextAlignment(TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
    panel_->addSubview(label);
  }
  for (int i = 0; i < numberOfButtons(); ++i) {
    auto b = std::make_shared<SheetButton>(buttons_[i], i, this);
    if (i == destructiveIndex_) b->setTitleColor(Color{1, 0.23, 0.19, 1});
    if (i == cancelIndex_) b->titleLabel().setFont(Font::boldSystem(17));
    panel_->addSubview(b);
  }
  setNeedsLayout();
}

void ActionSheet::layoutSubviews() {
  const double margin = 8, w = bounds().width() - 2 * margin;
  double y = 0;
  for (auto& v : panel_->subviews()) {
    auto button = std::dynamic_pointer_cast<SheetButton>(v);
    double h = kButtonHeight;
    if (!button) h = measureText(title_, Font::system(13), w - 16, LineBreakMode::WordWrap).height + 24;
    if (button && v->text() == buttonTitle(cancelIndex_) && cancelIndex_ >= 0 &&
        v == panel_->subviews().back())
      y += margin;  // the cancel button stands apart
    v->setFrame({0, y, w, h});
    y += h;
  }
  panel_->setFrame({margin, bounds().height() - y - margin, w, y});
}

void ActionSheet::showInView(View* view) {
  WindowRef window;
  if (view && view->window())
    window = std::static_pointer_cast<Window>(view->window()->weak_from_this().lock());
  if (!window) window = Application::shared().keyWindow();
  if (!window) {
    log::line("Action sheet \"" + title_ + "\" has no window to show in");
    return;
  }
  if (visible_) return;
  visible_ = true;
  setFrame(window->bounds());
  window->addOverlay(weak_from_this().lock());
  layoutIfNeeded();
}

bool ActionSheet::handleTap(Point point) {
  if (!panel_->frame().contains(point) && cancelIndex_ >= 0) clickButton(cancelIndex_);
  return true;
}

bool ActionSheet::clickButton(int index) {
  if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
  close(index, true);
  return true;
}

bool ActionSheet::clickButton(const std::string& title) { return clickButton(indexOfButton(title)); }

void ActionSheet::dismiss(int buttonIndex, bool) {
  if (visible_) close(buttonIndex, false);
}

void ActionSheet::close(int index, bool clicked) {
  auto keep = weak_from_this().lock();
  if (clicked)
    if (auto d = delegate_.lock()) d->actionSheetClickedButton(*this, index);
  if (auto d = delegate_.lock()) d->actionSheetWillDismiss(*this, index);
  visible_ = false;
  removeFromSuperview();
  if (auto d = delegate_.lock()) d->actionSheetDidDismiss(*this, index);
}

}  // namespace fm::ui
