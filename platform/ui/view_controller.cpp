#include "platform/ui/view_controller.h"

#include <algorithm>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/interface_resources.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"

namespace fm::ui {

ViewController::ViewController()
    : navigationItem_(std::make_shared<NavigationItem>()), tabBarItem_(std::make_shared<TabBarItem>()) {}

ViewController::ViewController(std::string nibName) : ViewController() { nibName_ = std::move(nibName); }

ViewController::~ViewController() {
  for (auto& c : children_)
    if (c->parent_ == this) c->parent_ = nullptr;
  if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
}

// ---- view -----------------------------------------------------------------------------------

ViewRef ViewController::view() {
  if (!view_ && !loading_) {
    auto keep = weak_from_this().lock();
    loading_ = true;
    loadView();
    if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
    loading_ = false;
    viewWasLoaded();
    viewDidLoad();
  }
  return view_;
}

void ViewController::attachView(const ViewRef& view) {
  if (!view) return;
  view->controller_ = this;
  view->setNeedsLayout();
}

void ViewController::setView(ViewRef view) {
  if (view == view_) return;
  ViewRef old = view_;
  view_ = view;
  if (old) {
    if (old->controller_ == this) old->controller_ = nullptr;
    if (View* parent = old->superview(); parent && view) {
      view->setFrame(old->frame());
      parent->insertSubviewAbove(view, old.get());
    }
    old->removeFromSuperview();
  }
  attachView(view_);
}

void ViewController::loadView() {
  if (!nibName_.empty()) {
    if (hasInterface(nibName_)) {
      auto objects = loadInterface(nibName_, shared_from_this());
      if (!view_ && objects) {
        if (auto v = firstOfType<View>(*objects)) setView(v);
      }
      if (view_) return;
    } else {
      log::line("Interface resource \"" + nibName_ + "\" not found; the screen gets a plain view");
    }
  }
  setView(std::make_shared<View>(Screen::main().bounds()));
}

// ---- titles and items -----------------------------------------------------------------------

void ViewController::setTitle(std::string title) {
  title_ = std::move(title);
  navigationItem_->setTitle(title_);
  tabBarItem_->setTitle(title_);
}

NavigationItem& ViewController::navigationItem() { return *navigationItem_; }

std::shared_ptr<TabBarItem> ViewController::tabBarItem() { return tabBarItem_; }

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
  if (!item) item = std::make_shared<TabBarItem>();
  tabBarItem_ = std::move(item);
  ownTabBarItem_ = true;
  if (auto tab = dynamic_cast<TabBarController*>(parent_)) {
    tab->setViewControllers(tab->viewControllers());
  }
}

// ---- containment ----------------------------------------------------------------------------

ViewControllerRef ViewController::parent() const {
  return parent_ ? parent_->weak_from_this().lock() : nullptr;
}

void ViewController::addChild(ViewControllerRef child) {
  if (!child || child.get() == this || child->parent_ == this) return;
  if (child->parent_) child->removeFromParent();
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeFromParent() {
  ViewController* p = parent_;
  if (!p) return;
  auto keep = weak_from_this().lock();
  auto it = std::find_if(p->children_.begin(), p->children_.end(),
                         [&](const ViewControllerRef& c) { return c.get() == this; });
  if (it != p->children_.end()) p->children_.erase(it);
  parent_ = nullptr;
}

void ViewController::removeChildKeepingParent(const ViewControllerRef& child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it != children_.end()) children_.erase(it);
}

void ViewController::releaseParent(ViewController& child, const ViewController* parent) {
  if (child.parent_ != parent) return;
  for (auto& c : parent->children_)
    if (c.get() == &child) return;  // it was taken back meanwhile
  child.parent_ = nullptr;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
  for (ViewController* p = parent_; p; p = p->parent_)
    if (auto* n = dynamic_cast<NavigationController*>(p))
      return std::static_pointer_cast<NavigationController>(n->weak_from_this().lock());
  return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
  // A presented controller belongs to the tab bar of the controller that asked for it.
  const ViewController* v = this;
  while (v) {
    for (ViewController* p = v->parent_; p; p = p->parent_)
      if (auto* t = dynamic_cast<TabBarController*>(p))
        return std::static_pointer_cast<TabBarController>(t->weak_from_this().lock());
    const ViewController* top = v;
    while (top->parent_) top = top->parent_;
    auto requester = top->requester_.lock();
    if (!requester || !top->presenting_.lock()) break;
    if (dynamic_cast<TabBarController*>(requester.get()))
      return std::static_pointer_cast<TabBarController>(requester);
    v = requester.get();
  }
  return nullptr;
}

ViewController* ViewController::rootAncestor() {
  ViewController* v = this;
  while (v->parent_) v = v->parent_;
  return v;
}

ViewControllerRef ViewController::topPresented() {
  ViewController* v = this;
  while (v->presented_) v = v->presented_.get();
  return v->weak_from_this().lock();
}

ViewControllerRef ViewController::presentingViewController() const {
  for (const ViewController* v = this; v; v = v->parent_)
    if (auto p = v->presenting_.lock()) return p;
  return nullptr;
}

InterfaceOrientation ViewController::interfaceOrientation() const {
  if (view_)
    if (Window* w = view_->window()) return w->orientation();
  return InterfaceOrientation::Portrait;
}

// ---- appearance -----------------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  if (appearing && (appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared))
    return;
  if (!appearing &&
      (appearance_ == AppearanceState::Disappearing || appearance_ == AppearanceState::Disappeared))
    return;
  auto keep = weak_from_this().lock();
  if (appearing) view();
  appearance_ = appearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
  appearanceAnimated_ = animated;
  if (appearing)
    viewWillAppear(animated);
  else
    viewWillDisappear(animated);
  for (auto& child : visibleChildren())
    if (child) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
  auto keep = weak_from_this().lock();
  AppearanceState childState;
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    childState = AppearanceState::Appearing;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    childState = AppearanceState::Disappearing;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  auto kids = children_;
  for (auto& child : kids)
    if (child->appearance_ == childState) child->endAppearanceTransition();
}

// ---- modal presentation ---------------------------------------------------------------------

void ViewController::present(ViewControllerRef controller, bool animated, std::function<void()> completion) {
  if (!controller) return;
  // The presentation covers the whole window: the top of the window's hierarchy makes it.
  ViewControllerRef context;
  Window* w = view_ ? view_->window() : nullptr;
  if (w && w->rootViewController())
    context = w->rootViewController()->topPresented();
  else
    context = rootAncestor()->topPresented();
  if (!context) return;
  if (controller->parent_ || controller->presenting_.lock() || controller.get() == context.get()) {
    log::line("A screen that is already shown cannot be presented again");
    return;
  }
  controller->requester_ = weak_from_this();
  context->presentNow(std::move(controller), animated, std::move(completion));
}

void ViewController::presentNow(ViewControllerRef controller, bool animated,
                                std::function<void()> completion) {
  if (controller.get() == this || controller->parent_ || controller->presenting_.lock()) {
    log::line("A screen that is already shown cannot be presented again");
    return;
  }
  auto self = shared_from_this();
  Window* w = view_ ? view_->window() : nullptr;
  // What is covered stops editing: the keyboard does not ride over the new screen.
  if (w && view_) view_->endEditing(true);
  presented_ = controller;
  controller->presenting_ = self;
  ViewRef v = controller->view();
  if (w) {
    v->setFrame(w->bounds());
    w->addPresentedView(v);
  }
  bool onScreen = isOnScreen();
  if (onScreen) {
    beginAppearanceTransition(false, animated);
    controller->beginAppearanceTransition(true, animated);
  }
  std::weak_ptr<ViewController> weakSelf = self, weakPresented = controller;
  auto finish = [weakSelf, weakPresented, onScreen, completion = std::move(completion)] {
    auto s = weakSelf.lock();
    auto p = weakPresented.lock();
    if (p) p->transitioning_ = false;
    if (onScreen) {
      if (s) s->endAppearanceTransition();
      if (p) p->endAppearanceTransition();
    }
    if (completion) completion();
  };
  if (animated) {
    controller->transitioning_ = true;
    dispatch::after(kModalDuration, finish);
  } else {
    finish();
  }
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
  ViewController* target = nullptr;
  if (presented_) {
    target = this;
  } else {
    for (ViewController* v = this; v && !target; v = v->parent_)
      if (auto p = v->presenting_.lock()) target = p.get();
  }
  if (!target) {
    // Nothing to dismiss; the completion still runs, after this call.
    if (completion) dispatch::async(dispatch::main(), std::move(completion));
    return;
  }
  target->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
  auto self = shared_from_this();
  std::vector<ViewControllerRef> chain;
  for (auto p = presented_; p; p = p->presented_) chain.push_back(p);
  if (chain.empty()) return;
  ViewControllerRef top = chain.back();
  for (auto& c : chain) {
    c->presenting_.reset();
    c->requester_.reset();
  }
  for (auto& c : chain) c->presented_.reset();
  presented_.reset();
  Window* w = view_ ? view_->window() : nullptr;
  bool covered = !isOnScreen() && (w ? w->isVisible() : top->isOnScreen());
  bool topOnScreen = top->isOnScreen();
  if (topOnScreen) top->beginAppearanceTransition(false, animated);
  if (covered) beginAppearanceTransition(true, animated);
  std::weak_ptr<ViewController> weakSelf = self;
  auto finish = [weakSelf, chain, topOnScreen, covered, completion = std::move(completion)] {
    for (auto& c : chain) {
      c->transitioning_ = false;
      if (auto v = c->viewIfLoaded(); v && v->window() && !c->parent_) v->removeFromSuperview();
    }
    if (topOnScreen) chain.back()->endAppearanceTransition();
    if (auto s = weakSelf.lock(); s && covered) s->endAppearanceTransition();
    if (completion) completion();
  };
  if (animated) {
    top->transitioning_ = true;
    dispatch::after(kModalDuration, finish);
  } else {
    finish();
  }
}

}  // namespace fm::ui
