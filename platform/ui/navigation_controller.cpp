#include "platform/ui/navigation_controller.h"

#include <algorithm>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace fm::ui {

// ---- navigation item ------------------------------------------------------------------------

void NavigationItem::setTitle(std::string title) {
  title_ = std::move(title);
  changed();
}
void NavigationItem::setTitleView(ViewRef view) {
  titleView_ = std::move(view);
  changed();
}
void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemRef> items, bool) {
  left_ = std::move(items);
  changed();
}
void NavigationItem::setLeftBarButtonItem(BarButtonItemRef item, bool animated) {
  setLeftBarButtonItems(
      item ? std::vector<BarButtonItemRef>{std::move(item)} : std::vector<BarButtonItemRef>{}, animated);
}
void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemRef> items, bool) {
  right_ = std::move(items);
  changed();
}
void NavigationItem::setRightBarButtonItem(BarButtonItemRef item, bool animated) {
  setRightBarButtonItems(
      item ? std::vector<BarButtonItemRef>{std::move(item)} : std::vector<BarButtonItemRef>{}, animated);
}

// ---- navigation bar -------------------------------------------------------------------------

NavigationBarAppearance& NavigationBar::appearance() {
  static NavigationBarAppearance a;
  return a;
}

NavigationBar::NavigationBar() : View(Rect{0, 0, Screen::main().bounds().width(), kHeight}) {
  // Translucent bars became the platform's default with system 7; before, bars are opaque.
  translucent_ = systemVersion() >= 7;
  setBackgroundColor(Color{0.97, 0.97, 0.97, 1});
  applyAppearance();
}

void NavigationBar::applyAppearance() {
  const auto& a = appearance();
  if (a.tintColor && !ownTintColor()) setTintColor(a.tintColor);
  if (a.barTintColor && !ownBarTint_) barTint_ = a.barTintColor;
  if (a.barStyle && !ownStyle_) style_ = *a.barStyle;
  if (a.translucent && !ownTranslucent_ && translucent_ != *a.translucent) {
    translucent_ = *a.translucent;
    if (superview()) superview()->setNeedsLayout();
  }
  if (a.alpha) setAlpha(*a.alpha);
  if (!ownTitleColor_) {
    if (a.titleColor)
      titleColor_ = *a.titleColor;
    else
      titleColor_ = style_ == BarStyle::Default ? Color::black() : Color::white();
  }
  if (a.titleFont && !ownTitleFont_) titleFont_ = *a.titleFont;
  if (auto label = std::dynamic_pointer_cast<Label>(titleDisplay_)) {
    label->setTextColor(titleColor_);
    label->setFont(titleFont_);
  }
}

void NavigationBar::didMoveToWindow() {
  if (window()) applyAppearance();
}

std::string NavigationBar::text() const { return top_ ? top_->title() : std::string(); }

void NavigationBar::setBarStyle(BarStyle style) {
  style_ = style;
  ownStyle_ = true;
}

void NavigationBar::setBarTintColor(std::optional<Color> tint) {
  barTint_ = tint;
  ownBarTint_ = true;
}

void NavigationBar::setTitleColor(Color c) {
  titleColor_ = c;
  ownTitleColor_ = true;
  rebuild();
}

void NavigationBar::setTitleFont(Font f) {
  titleFont_ = std::move(f);
  ownTitleFont_ = true;
  rebuild();
}

void NavigationBar::setTranslucent(bool translucent) {
  translucent_ = translucent;
  ownTranslucent_ = true;
  if (superview()) superview()->setNeedsLayout();
}

void NavigationBar::showItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back) {
  if (top_ && top_ != top) top_->on_change = nullptr;
  top_ = std::move(top);
  back_ = std::move(back);
  if (top_) {
    std::weak_ptr<View> weak = weak_from_this();
    top_->on_change = [weak] {
      if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock())) bar->rebuild();
    };
  }
  rebuild();
}

void NavigationBar::rebuild() {
  for (auto& v : leftViews_) v->removeFromSuperview();
  for (auto& v : rightViews_) v->removeFromSuperview();
  if (backButton_) backButton_->removeFromSuperview();
  if (titleDisplay_) titleDisplay_->removeFromSuperview();
  leftViews_.clear();
  rightViews_.clear();
  leftItems_.clear();
  rightItems_.clear();
  backButton_.reset();
  titleDisplay_.reset();
  if (!top_) return;
  auto viewFor = [this](const BarButtonItemRef& item) -> ViewRef {
    if (!item || item->isSpace()) return nullptr;
    ViewRef v = item->customView() ? item->customView() : std::make_shared<BarItemButton>(item);
    addSubview(v);
    return v;
  };
  leftItems_ = top_->leftBarButtonItems();
  for (auto& item : leftItems_) leftViews_.push_back(viewFor(item));
  if (leftItems_.empty() && back_ && !top_->hidesBackButton()) {
    std::weak_ptr<View> weak = weak_from_this();
    auto action = [weak](BarButtonItem&) {
      if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock()))
        if (bar->on_back) {
          auto back = bar->on_back;
          back();
        }
    };
    BarButtonItemRef item;
    if (auto custom = back_->backBarButtonItem()) {
      item = std::make_shared<BarButtonItem>(custom->title(), BarButtonItemStyle::Plain, action);
      item->setImage(custom->image());
    } else {
      std::string title = back_->title().empty() || back_->title().size() > 24 ? "Înapoi" : back_->title();
      item = std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, action);
    }
    backButton_ = std::make_shared<BarItemButton>(item);
    addSubview(backButton_);
  }
  rightItems_ = top_->rightBarButtonItems();
  for (auto& item : rightItems_) rightViews_.push_back(viewFor(item));
  if (auto tv = top_->titleView()) {
    titleDisplay_ = tv;
    addSubview(tv);
  } else {
    auto label = std::make_shared<Label>();
    label->setText(top_->title());
    label->setFont(titleFont_);
    label->setTextColor(titleColor_);
    label->setTextAlignment(TextAlignment::Center);
    titleDisplay_ = label;
    addSubview(label);
  }
  setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
  const double W = bounds().width(), H = bounds().height(), gap = 8;
  double left = gap;
  auto place = [&](const ViewRef& v, double x, bool fromRight) {
    Size s = v->sizeThatFits({});
    if (s.width <= 0 || s.height <= 0) s = v->frame().size;
    s.height = std::min(s.height, H);
    double px = fromRight ? x - s.width : x;
    v->setFrame({px, (H - s.height) / 2, s.width, s.height});
    return s.width;
  };
  if (backButton_) {
    double w = place(backButton_, left, false);
    auto* button = dynamic_cast<BarItemButton*>(backButton_.get());
    if (button && !button->item()->image()) {
      Rect f = backButton_->frame();
      w += kBackIndicatorWidth;
      backButton_->setFrame({f.x(), f.y(), w, f.height()});
    }
    left += w + gap;
  }
  for (auto& v : leftViews_)
    if (v) left += place(v, left, false) + gap;
  double right = W - gap;
  for (auto& v : rightViews_)
    if (v) right -= place(v, right, true) + gap;
  if (titleDisplay_) {
    Size s = titleDisplay_->frame().size;
    if (std::dynamic_pointer_cast<Label>(titleDisplay_)) {
      s = titleDisplay_->sizeThatFits({});
      s.height = std::max(s.height, 21.0);
    }
    double room = std::max(0.0, std::min(W / 2 - left, right - W / 2) * 2);
    s.width = std::min(s.width, room);
    s.height = std::min(s.height, H);
    titleDisplay_->setFrame({(W - s.width) / 2, (H - s.height) / 2, s.width, s.height});
  }
}

Size NavigationBar::sizeThatFits(Size) const {
  double w = superview() ? superview()->bounds().width() : Screen::main().bounds().width();
  return {w, kHeight};
}

// ---- navigation controller ------------------------------------------------------------------

NavigationController::NavigationController() : bar_(std::make_shared<NavigationBar>()) {}

NavigationController::NavigationController(ViewControllerRef root) : NavigationController() {
  if (root) addChild(std::move(root));
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItem() {
  if (!hasOwnTabBarItem() && !children().empty()) return children().front()->tabBarItem();
  return ViewController::tabBarItem();
}

ViewControllerRef NavigationController::topViewController() const {
  return children().empty() ? nullptr : children().back();
}

ViewControllerRef NavigationController::visibleViewController() const {
  auto top = topViewController();
  if (!top) return nullptr;
  if (auto p = top->presentedViewController()) return p;
  return top;
}

std::vector<ViewControllerRef> NavigationController::visibleChildren() const {
  auto top = topViewController();
  return top ? std::vector<ViewControllerRef>{top} : std::vector<ViewControllerRef>{};
}

void NavigationController::loadView() {
  auto v = std::make_shared<View>(Screen::main().bounds());
  v->setBackgroundColor(Color::white());
  v->addSubview(bar_);
  setView(v);
  std::weak_ptr<ViewController> weak = weak_from_this();
  bar_->on_back = [weak] {
    if (auto self = std::static_pointer_cast<NavigationController>(weak.lock()))
      self->popViewController(true);
  };
  updateBar();
  if (auto top = topViewController()) v->insertSubviewBelow(top->view(), bar_.get());
}

void NavigationController::updateBar() {
  auto n = children().size();
  auto top = topViewController();
  std::shared_ptr<NavigationItem> back = n >= 2 ? children()[n - 2]->navigationItemRef() : nullptr;
  bar_->showItems(top ? top->navigationItemRef() : nullptr, back);
}

Rect NavigationController::contentFrame() const {
  ViewRef v = viewIfLoaded();
  Rect b = v ? v->bounds() : Screen::main().bounds();
  if (bar_->isHidden() || bar_->isTranslucent()) return b;
  double barBottom = bar_->frame().maxY();
  return {0, barBottom, b.width(), std::max(0.0, b.height() - barBottom)};
}

void NavigationController::layoutChildren() {
  ViewRef v = viewIfLoaded();
  if (!v) return;
  double top = 0;
  if (systemVersion() >= 7) {
    double y = v->frameInWindow().y();
    top = std::max(0.0, statusBarHeight() - y);
  }
  bar_->setFrame({0, top, v->bounds().width(), NavigationBar::kHeight});
  Rect content = contentFrame();
  for (auto& c : children())
    if (auto cv = c->viewIfLoaded(); cv && cv->superview() == v.get()) cv->setFrame(content);
  v->bringSubviewToFront(bar_.get());
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
  bar_->setHidden(hidden);
  if (auto v = viewIfLoaded()) {
    v->setNeedsLayout();
    layoutChildren();
  }
}

void NavigationController::finishTransition() {
  if (!pendingFinish_) return;
  auto f = pendingFinish_;
  pendingFinish_.reset();
  ++transitionGeneration_;
  (*f)();
}

void NavigationController::transition(ViewControllerRef from, ViewControllerRef to, bool animated,
                                      std::vector<ViewControllerRef> removed) {
  auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  updateBar();
  ViewRef v = viewIfLoaded();
  if (v && to) {
    ViewRef tv = to->view();
    if (tv->superview() != v.get()) v->insertSubviewBelow(tv, bar_.get());
    tv->setFrame(contentFrame());
  }
  bool onScreen = v && isOnScreen();
  // The screen that comes may not show in the orientation the one that goes was turned to.
  if (onScreen && from != to)
    if (Window* w = v->window()) w->turnToSupportedOrientation(animated ? kPushDuration : 0);
  if (onScreen && from != to) {
    if (from) from->beginAppearanceTransition(false, animated);
    if (to) to->beginAppearanceTransition(true, animated);
  }
  std::weak_ptr<NavigationController> weak = self;
  auto finish = [weak, from, to, removed, onScreen] {
    auto nav = weak.lock();
    if (from && from != to) {
      if (auto fv = from->viewIfLoaded(); fv && nav && fv->superview() == nav->viewIfLoaded().get()) {
        bool stillChild =
            std::find(nav->children().begin(), nav->children().end(), from) != nav->children().end();
        if (!stillChild || from != nav->topViewController()) fv->removeFromSuperview();
      }
    }
    if (onScreen && from != to) {
      if (from) from->endAppearanceTransition();
      if (to) to->endAppearanceTransition();
    }
    for (auto& r : removed) {
      if (nav)
        releaseParent(*r, nav.get());
      else if (auto rv = r->viewIfLoaded())
        rv->removeFromSuperview();
    }
  };
  if (animated && onScreen) {
    pendingFinish_ = std::make_shared<std::function<void()>>(std::move(finish));
    int generation = ++transitionGeneration_;
    dispatch::after(kPushDuration, [weak, generation] {
      auto nav = weak.lock();
      if (nav && nav->transitionGeneration_ == generation) nav->finishTransition();
    });
  } else {
    finish();
  }
}

void NavigationController::pushViewController(ViewControllerRef controller, bool animated) {
  if (!controller) return;
  finishTransition();  // a screen popped a moment ago is free again once its pop is over
  if (controller->parent() || controller->presentingViewController()) {
    log::line("A screen already on a stack cannot be pushed again");
    return;
  }
  auto from = topViewController();
  addChild(controller);
  transition(from, controller, animated, {});
}

ViewControllerRef NavigationController::popViewController(bool animated) {
  if (children().size() <= 1) return nullptr;
  finishTransition();
  auto from = topViewController();
  removeChildKeepingParent(from);
  transition(from, topViewController(), animated, {from});
  return from;
}

std::vector<ViewControllerRef> NavigationController::popToViewController(const ViewControllerRef& target,
                                                                         bool animated) {
  auto it = std::find(children().begin(), children().end(), target);
  if (it == children().end()) return {};
  std::vector<ViewControllerRef> removed(it + 1, children().end());
  if (removed.empty()) return {};
  finishTransition();
  auto from = topViewController();
  for (auto& r : removed) removeChildKeepingParent(r);
  transition(from, target, animated, removed);
  return removed;
}

std::vector<ViewControllerRef> NavigationController::popToRootViewController(bool animated) {
  if (children().empty()) return {};
  return popToViewController(children().front(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerRef> controllers, bool animated) {
  finishTransition();
  auto from = topViewController();
  std::vector<ViewControllerRef> removed;
  for (auto& c : std::vector<ViewControllerRef>(children()))
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      removeChildKeepingParent(c);
      removed.push_back(c);
    }
  for (auto& c : std::vector<ViewControllerRef>(children())) removeChildKeepingParent(c);
  for (auto& c : controllers) {
    if (!c) continue;
    if (c->parent().get() == this) releaseParent(*c, this);  // re-added below, in order
    addChild(c);
  }
  auto to = topViewController();
  transition(from, to, animated && from != to, removed);
}

}  // namespace fm::ui
