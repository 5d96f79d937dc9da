#include "core/widgets/keyboard_toolbar.h"

#include "platform/ui/segmented_control.h"

namespace tk {

namespace {

fm::ui::BarButtonItemRef doneItem(const std::weak_ptr<KWEnhancedKeyboard>& keyboard) {
  return std::make_shared<fm::ui::BarButtonItem>(fm::ui::BarButtonSystemItem::Done,
                                                 [keyboard](fm::ui::BarButtonItem&) {
                                                   if (auto k = keyboard.lock())
                                                     k->sendAction(KeyboardToolbarAction::Done);
                                                 });
}

}  // namespace

std::shared_ptr<fm::ui::Toolbar> getExtendedToolbar(const std::shared_ptr<KWEnhancedKeyboard>& keyboard) {
  std::weak_ptr<KWEnhancedKeyboard> weak = keyboard;

  auto segments = std::make_shared<fm::ui::SegmentedControl>(
      std::vector<std::string>{kPreviousSegmentTitle, kNextSegmentTitle});
  segments->setStyle(fm::ui::SegmentedControlStyle::Bar);
  segments->setMomentary(true);
  segments->sizeToFit();
  segments->addAction(fm::ui::ControlEvent::ValueChanged, [weak](fm::ui::Control& sender) {
    auto k = weak.lock();
    if (!k) return;
    switch (static_cast<fm::ui::SegmentedControl&>(sender).selectedSegmentIndex()) {
      case 0:
        k->sendAction(KeyboardToolbarAction::Previous);
        break;
      case 1:
        k->sendAction(KeyboardToolbarAction::Next);
        break;
      default:
        break;
    }
  });

  auto toolbar = std::make_shared<fm::ui::Toolbar>();
  toolbar->setBarStyle(fm::ui::BarStyle::Default);
  toolbar->setItems({std::make_shared<fm::ui::BarButtonItem>(segments),
                     fm::ui::BarButtonItem::flexibleSpace(), doneItem(weak)});
  toolbar->sizeToFit();
  return toolbar;
}

std::shared_ptr<fm::ui::Toolbar> getDoneToolbarl(const std::shared_ptr<KWEnhancedKeyboard>& keyboard) {
  auto toolbar = std::make_shared<fm::ui::Toolbar>();
  toolbar->setBarStyle(fm::ui::BarStyle::BlackTranslucent);
  toolbar->setTranslucent(true);
  toolbar->setItems({doneItem(keyboard)});
  toolbar->sizeToFit();
  return toolbar;
}

}  // namespace tk
