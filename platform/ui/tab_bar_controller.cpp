#include "platform/ui/tab_bar_controller.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/ui/colors.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace fm::ui {

TabBarItemAppearance& TabBarItem::appearance() {
  static TabBarItemAppearance a;
  return a;
}

// ---- tab bar --------------------------------------------------------------------------------

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item, int index)
    : item_(std::move(item)), index_(index) {}

bool TabBarButton::handleTap(Point) {
  if (item_->isEnabled() && on_select) {
    auto select = on_select;
    select(index_);
  }
  return true;
}

TabBar::TabBar() : View(Rect{0, 0, Screen::main().bounds().width(), kHeight}) {
  // Translucent bars became the platform's default with system 7; before, bars are opaque.
  translucent_ = systemVersion() >= 7;
  setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
}

void TabBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  if (superview()) superview()->setNeedsLayout();
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  for (auto& old : items_)
    if (old) old->on_change = nullptr;
  items_ = std::move(items);
  std::weak_ptr<View> weak = weak_from_this();
  for (auto& item : items_)
    if (item)
      item->on_change = [weak] {
        if (auto bar = weak.lock()) bar->setNeedsLayout();
      };
  if (selected_ >= static_cast<int>(items_.size())) selected_ = items_.empty() ? -1 : 0;
  rebuild();
}

void TabBar::setSelectedIndex(int index) {
  selected_ = index;
  for (auto& v : subviews())
    if (auto b = std::dynamic_pointer_cast<TabBarButton>(v)) b->setSelected(b->index() == index);
}

Color TabBar::titleColor(bool selected) const {
  const auto& a = TabBarItem::appearance();
  if (selected) {
    if (a.selectedTitleColor) return *a.selectedTitleColor;
    return tintColor().value_or(colors::defaultTint());
  }
  if (a.normalTitleColor) return *a.normalTitleColor;
  return Color{0.57, 0.57, 0.57, 1};
}

void TabBar::rebuild() {
  removeAllSubviews();
  std::weak_ptr<View> weak = weak_from_this();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) items_[i] = std::make_shared<TabBarItem>();
    auto b = std::make_shared<TabBarButton>(items_[i], static_cast<int>(i));
    b->setSelected(static_cast<int>(i) == selected_);
    b->on_select = [weak](int index) {
      if (auto bar = std::static_pointer_cast<TabBar>(weak.lock()))
        if (bar->on_select) {
          auto f = bar->on_select;
          f(index);
        }
    };
    addSubview(b);
  }
  setNeedsLayout();
}

void TabBar::layoutSubviews() {
  auto n = items_.size();
  if (n == 0) return;
  double w = bounds().width() / static_cast<double>(n);
  for (auto& v : subviews())
    if (auto b = std::dynamic_pointer_cast<TabBarButton>(v)) {
      b->setFrame({b->index() * w, 0, w, bounds().height()});
      b->setEnabled(b->item()->isEnabled());
    }
}

// ---- tab bar controller ---------------------------------------------------------------------

TabBarController::TabBarController() : bar_(std::make_shared<TabBar>()) {}

void TabBarController::setViewControllers(std::vector<ViewControllerRef> controllers) {
  ViewControllerRef previous = selectedViewController();
  for (auto& c : std::vector<ViewControllerRef>(children())) {
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      if (auto v = c->viewIfLoaded(); v && viewIfLoaded() && v->superview() == viewIfLoaded().get()) {
        if (c == previous && isOnScreen()) {
          c->beginAppearanceTransition(false, false);
          c->endAppearanceTransition();
        }
        v->removeFromSuperview();
      }
      c->removeFromParent();
    }
  }
  for (auto& c : std::vector<ViewControllerRef>(children())) {
    removeChildKeepingParent(c);
    releaseParent(*c, this);
  }
  std::vector<std::shared_ptr<TabBarItem>> items;
  for (auto& c : controllers) {
    if (!c) continue;
    addChild(c);
    items.push_back(c->tabBarItem());
  }
  bar_->setItems(items);
  int index = -1;
  if (!children().empty()) {
    auto it = std::find(children().begin(), children().end(), previous);
    index = it != children().end() ? static_cast<int>(it - children().begin()) : 0;
  }
  selected_ = -1;
  if (previous && index >= 0 && children()[index] == previous) {
    selected_ = index;  // still selected: no appearance change
    bar_->setSelectedIndex(index);
    if (auto v = viewIfLoaded()) v->setNeedsLayout();
  } else if (index >= 0) {
    show(index, true);
  }
}

ViewControllerRef TabBarController::selectedViewController() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(children().size())) return nullptr;
  return children()[selected_];
}

void TabBarController::setSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(children().size())) {
    log::line("Tab " + std::to_string(index) + " does not exist; the selection stays on tab " +
              std::to_string(selected_));
    return;
  }
  if (index == selected_) return;
  show(index, true);
}

void TabBarController::setSelectedViewController(const ViewControllerRef& controller) {
  auto it = std::find(children().begin(), children().end(), controller);
  if (it != children().end()) setSelectedIndex(static_cast<int>(it - children().begin()));
}

void TabBarController::userSelectedTab(int index) {
  if (index < 0 || index >= static_cast<int>(children().size())) return;
  auto item = children()[index]->tabBarItem();
  if (item && !item->isEnabled()) return;
  auto self = shared_from_this();
  ViewControllerRef target = children()[index];
  if (auto d = delegate_.lock())
    if (!d->shouldSelect(*this, target)) return;
  if (index == selected_) {
    // Tapping the tab that shows takes its navigation back to the first screen.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(target))
      nav->popToRootViewController(true);
  } else {
    show(index, true);
  }
  if (auto d = delegate_.lock()) d->didSelect(*this, target);
}

void TabBarController::show(int index, bool transition) {
  auto self = shared_from_this();
  ViewControllerRef from = selectedViewController();
  selected_ = index;
  bar_->setSelectedIndex(index);
  ViewControllerRef to = selectedViewController();
  ViewRef v = viewIfLoaded();
  if (v && to) {
    ViewRef tv = to->view();
    if (tv->superview() != v.get()) v->insertSubviewBelow(tv, bar_.get());
    tv->setFrame(contentFrame());
  }
  bool onScreen = transition && v && isOnScreen() && from != to;
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, false);
    if (to) to->beginAppearanceTransition(true, false);
  }
  if (from && from != to)
    if (auto fv = from->viewIfLoaded(); fv && v && fv->superview() == v.get()) fv->removeFromSuperview();
  if (onScreen) {
    if (from) from->endAppearanceTransition();
    if (to) to->endAppearanceTransition();
  }
}

Rect TabBarController::contentFrame() const {
  ViewRef v = viewIfLoaded();
  Rect b = v ? v->bounds() : Screen::main().bounds();
  if (bar_->isHidden() || bar_->isTranslucent()) return b;
  return {0, 0, b.width(), std::max(0.0, b.height() - TabBar::kHeight)};
}

void TabBarController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white());
  v->addSubview(bar_);
  setView(v);
  std::weak_ptr<ViewController> weak = weak_from_this();
  bar_->on_select = [weak](int index) {
    if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->userSelectedTab(index);
  };
  if (auto sel = selectedViewController()) v->insertSubviewBelow(sel->view(), bar_.get());
}

std::vector<ViewControllerRef> TabBarController::visibleChildren() const {
  auto sel = selectedViewController();
  return sel ? std::vector<ViewControllerRef>{sel} : std::vector<ViewControllerRef>{};
}

void TabBarController::layoutChildren() {
  ViewRef v = viewIfLoaded();
  if (!v) return;
  Rect b = v->bounds();
  bar_->setFrame({0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight});
  if (auto sel = selectedViewController())
    if (auto sv = sel->viewIfLoaded(); sv && sv->superview() == v.get()) sv->setFrame(contentFrame());
  v->bringSubviewToFront(bar_.get());
}

}  // namespace fm::ui
