#include "platform/ui/bar_button_item.h"

namespace fm::ui {

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(ImageRef image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(BarButtonSystemItem system, Action action)
    : style_(system == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Plain),
      system_(system),
      action_(std::move(action)) {}

BarButtonItem::BarButtonItem(ViewRef customView) : customView_(std::move(customView)) {}

std::string BarButtonItem::title() const {
  if (!title_.empty()) return title_;
  switch (system_) {
    case BarButtonSystemItem::Done:
      return "Gata";
    case BarButtonSystemItem::Cancel:
      return "Anulează";
    case BarButtonSystemItem::Edit:
      return "Editează";
    case BarButtonSystemItem::Save:
      return "Salvează";
    case BarButtonSystemItem::Add:
      return "+";
    case BarButtonSystemItem::Search:
      return "Caută";
    case BarButtonSystemItem::Refresh:
      return "Reîncarcă";
    default:
      return {};
  }
}

void BarButtonItem::press() {
  if (!enabled_ || !action_) return;
  auto keep = weak_from_this().lock();
  auto action = action_;
  action(*this);
}

}  // namespace fm::ui
