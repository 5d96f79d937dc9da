/*
 * Lays out a check-box group from its titles and keeps the ticked titles. initWithInfo loads one
 * TKCheckBox per title, tags its box with its position plus one and routes its taps, through a
 * weak reference, to touchedButton. touchedButton maps the tag back to the title and flips the
 * box's state, its image and the list together. cleanIt resets every box and starts a new list.
 */
#include "submission/check_box/check_box_view.h"

#include <algorithm>

#include "platform/foundation/log.h"

namespace tk {

namespace {
constexpr double kWidth = 320;
constexpr double kLeftColumnX = 15;
constexpr double kRightColumnX = 170;
constexpr double kFirstRowY = 20;
constexpr double kRowPitch = 40;
constexpr double kRowWidth = 150;
constexpr double kRowHeight = 30;
constexpr double kBottomMargin = 50;
constexpr double kEmptyHeight = 70;
}  // namespace

TKCheckBoxView::TKCheckBoxView() : View(fm::ui::Rect{0, 0, kWidth, kEmptyHeight}) {}

std::shared_ptr<TKCheckBoxView> TKCheckBoxView::initWithInfo(std::vector<std::string> titles) {
  auto group = std::make_shared<TKCheckBoxView>();
  group->infos_ = std::move(titles);
  std::weak_ptr<TKCheckBoxView> weakGroup = group;
  double lastY = -1;
  for (std::size_t i = 0; i < group->infos_.size(); ++i) {
    auto row = TKCheckBox::init();
    auto button = row ? row->button() : nullptr;
    auto label = row ? row->labelTitle() : nullptr;
    // A failed load ends the group early: the rows already made stay, and the height follows the
    // last of them.
    if (!button || !label) {
      fm::log::line("The check-box row could not be made; the group stops at " + std::to_string(i) + " boxes");
      break;
    }
    // Tags start at 1; touchedButton subtracts 1 to find the title and ignores a tag outside the
    // titles.
    button->setTag(static_cast<int>(i) + 1);
    button->addAction(fm::ui::ControlEvent::TouchUpInside, [weakGroup](fm::ui::Control& sender) {
      auto self = weakGroup.lock();
      auto* box = dynamic_cast<TKCheckBoxButton*>(&sender);
      if (self && box) self->touchedButton(*box);
    });
    button->setState(TKCheckBoxButton::kUnticked);
    // An unticked box shows the empty box from the start, not a bare button.
    button->setNormalImageNamed(TKCheckBoxButton::kUntickedImage);
    label->setText(group->infos_[i]);
    const double x = (i % 2 == 0) ? kLeftColumnX : kRightColumnX;
    // Example: position 3 goes to the right column (x 170) of row 1, at y 20 + 40 = 60; with 4
    // titles the last y is 60 and the group is 110 high.
    const double y = kFirstRowY + kRowPitch * static_cast<double>(i / 2);
    row->setFrame({x, y, kRowWidth, kRowHeight});
    group->addSubview(row);
    group->checkButtons_.push_back(row);
    lastY = y;
  }
  group->selectedInfo_ = fm::Value::newList();
  group->setFrame({0, 0, kWidth, group->checkButtons_.empty() ? kEmptyHeight : lastY + kBottomMargin});
  return group;
}

void TKCheckBoxView::touchedButton(TKCheckBoxButton& button) {
  const int position = button.tag() - 1;
  if (position < 0 || static_cast<std::size_t>(position) >= infos_.size()) return;
  const std::string& title = infos_[static_cast<std::size_t>(position)];
  if (button.state() == TKCheckBoxButton::kUnticked) {
    button.setNormalImageNamed(TKCheckBoxButton::kTickedImage);
    button.setState(TKCheckBoxButton::kTicked);
    selectedInfo_.append(title);
    return;
  }
  button.setNormalImageNamed(TKCheckBoxButton::kUntickedImage);
  button.setState(TKCheckBoxButton::kUnticked);
  fm::List& selected = *selectedInfo_.mutableList();
  // Walks back from the end so that erasing does not skip the entry that moves into the freed
  // place.
  for (std::size_t i = selected.size(); i-- > 0;)
    if (selected[i].isString() && selected[i].text() == title) selected.erase(i);
}

void TKCheckBoxView::cleanIt() {
  selectedInfo_ = fm::Value::newList();
  for (const auto& row : checkButtons_) {
    if (auto button = row->button()) {
      button->setState(TKCheckBoxButton::kUnticked);
      button->setNormalImageNamed(TKCheckBoxButton::kUntickedImage);
    }
  }
}

}  // namespace tk
