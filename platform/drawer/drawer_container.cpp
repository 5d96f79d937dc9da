#include "platform/drawer/drawer_container.h"

#include <algorithm>

#include "platform/ui/animation.h"
#include "platform/ui/gesture.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"

namespace fm::drawer {

namespace {

// The view laid over the centre while a drawer is open: it takes the tap that closes.
class TapCatcher : public ui::View {
 public:
  using View::View;
  std::string kind() const override { return "DrawerTapArea"; }
};

}  // namespace

std::shared_ptr<DrawerContainer> DrawerContainer::make(ui::ViewControllerRef centre,
                                                       ui::ViewControllerRef left,
                                                       ui::ViewControllerRef right) {
  auto d = std::make_shared<DrawerContainer>(Key{});
  d->centre_ = std::move(centre);
  d->left_ = std::move(left);
  d->right_ = std::move(right);
  for (auto* c : {&d->centre_, &d->left_, &d->right_})
    if (*c) d->addChild(*c);
  return d;
}

std::vector<ui::ViewControllerRef> DrawerContainer::visibleChildren() const {
  // The drawers' views stay in the container behind the centre, so they come and go with it.
  std::vector<ui::ViewControllerRef> out;
  for (const auto& c : {centre_, left_, right_})
    if (c) out.push_back(c);
  return out;
}

void DrawerContainer::loadView() {
  ui::Rect b = ui::Screen::main().bounds();
  auto root = std::make_shared<ui::View>(b);
  root->setBackgroundColor(Color::black());
  leftContainer_ = std::make_shared<ui::View>(ui::Rect{0, 0, kDrawerWidth, b.height()});
  rightContainer_ =
      std::make_shared<ui::View>(ui::Rect{b.width() - kDrawerWidth, 0, kDrawerWidth, b.height()});
  centreContainer_ = std::make_shared<ui::View>(b);
  leftContainer_->setHidden(true);
  rightContainer_->setHidden(true);
  auto& layer = centreContainer_->layer();
  layer.shadowColor = Color::black();
  layer.shadowRadius = kShadowRadius;
  layer.shadowOpacity = kShadowOpacity;
  layer.shadowOffset = {0, 0};
  tapCatcher_ = std::make_shared<TapCatcher>(ui::Rect{0, 0, b.width(), b.height()});
  tapCatcher_->setHidden(true);
  std::weak_ptr<ui::ViewController> weak = weak_from_this();
  tapCatcher_->addGestureRecognizer(
      std::make_shared<ui::TapGestureRecognizer>([weak](ui::TapGestureRecognizer&) {
        if (auto self = std::static_pointer_cast<DrawerContainer>(weak.lock())) self->close();
      }));
  root->addSubview(leftContainer_);
  root->addSubview(rightContainer_);
  root->addSubview(centreContainer_);
  setView(root);
  if (centre_) centreContainer_->addSubview(centre_->view());
  centreContainer_->addSubview(tapCatcher_);
  if (left_) leftContainer_->addSubview(left_->view());
  if (right_) rightContainer_->addSubview(right_->view());
}

double DrawerContainer::centreOffsetFor(int state) const {
  if (state == kLeftOpen) return kDrawerWidth;
  if (state == kRightOpen) return -kDrawerWidth;
  return 0;
}

void DrawerContainer::layoutChildren() {
  auto root = viewIfLoaded();
  if (!root) return;
  ui::Rect b = root->bounds();
  leftContainer_->setFrame({0, 0, kDrawerWidth, b.height()});
  rightContainer_->setFrame({b.width() - kDrawerWidth, 0, kDrawerWidth, b.height()});
  centreContainer_->setFrame({centreOffsetFor(animating_ ? target_ : state_), 0, b.width(), b.height()});
  placePanels();
}

void DrawerContainer::placePanels() {
  auto fill = [](const ui::ViewControllerRef& c, const ui::ViewRef& box) {
    if (!c) return;
    if (auto v = c->viewIfLoaded(); v && v->superview() == box.get()) v->setFrame(box->bounds());
  };
  fill(centre_, centreContainer_);
  fill(left_, leftContainer_);
  fill(right_, rightContainer_);
  tapCatcher_->setFrame(centreContainer_->bounds());
  centreContainer_->bringSubviewToFront(tapCatcher_.get());
}

void DrawerContainer::install(ui::ViewControllerRef& slot, ui::ViewControllerRef controller, bool left) {
  if (slot == controller) return;
  auto self = shared_from_this();
  bool shown = isOnScreen();
  if (slot) {
    auto old = slot;
    if (shown) old->beginAppearanceTransition(false, false);
    if (auto v = old->viewIfLoaded()) v->removeFromSuperview();
    if (shown) old->endAppearanceTransition();
    old->removeFromParent();
  }
  slot = std::move(controller);
  if (!slot) {
    int side = left ? kLeftOpen : kRightOpen;
    if (state_ == side || (animating_ && target_ == side)) close();
    return;
  }
  addChild(slot);
  if (isViewLoaded()) {
    auto box = left ? leftContainer_ : rightContainer_;
    auto v = slot->view();
    v->setFrame(box->bounds());
    box->addSubview(v);
  }
  if (shown) {
    slot->beginAppearanceTransition(true, false);
    slot->endAppearanceTransition();
  }
}

void DrawerContainer::setLeft(ui::ViewControllerRef controller) {
  install(left_, std::move(controller), true);
}
void DrawerContainer::setRight(ui::ViewControllerRef controller) {
  install(right_, std::move(controller), false);
}

void DrawerContainer::post(int event) {
  ui::NotificationCenter::defaultCenter().post(kStateNotification, this,
                                               Value::dict({{kEventKey, Value(event)}}));
}

void DrawerContainer::toggleLeft(Completion completion) {
  int current = animating_ ? target_ : state_;
  setState(current == kLeftOpen ? kClosed : kLeftOpen, std::move(completion));
}

void DrawerContainer::toggleRight(Completion completion) {
  int current = animating_ ? target_ : state_;
  setState(current == kRightOpen ? kClosed : kRightOpen, std::move(completion));
}

void DrawerContainer::close(Completion completion) { setState(kClosed, std::move(completion)); }

void DrawerContainer::setState(int target, Completion completion) {
  auto self = std::static_pointer_cast<DrawerContainer>(shared_from_this());
  bool valid = target == kClosed || (target == kLeftOpen && left_) || (target == kRightOpen && right_);
  if (!valid) {
    if (completion) completion();
    return;
  }
  if (animating_) {
    if (target == target_) {
      if (completion) pending_.push_back(std::move(completion));
      return;
    }
    // A new move takes over: the running one ends where it was going first.
    finish(generation_, target_, std::move(pending_));
  }
  if (target == state_) {
    if (completion) completion();
    return;
  }
  if (state_ != kClosed && target != kClosed) {
    // From one drawer straight to the other: close, then open.
    std::weak_ptr<DrawerContainer> weak = self;
    setState(kClosed, [weak, target, completion = std::move(completion)]() mutable {
      if (auto s = weak.lock()) s->setState(target, std::move(completion));
    });
    return;
  }
  view();
  bool opening = target != kClosed;
  if (opening) {
    leftContainer_->setHidden(target != kLeftOpen);
    rightContainer_->setHidden(target != kRightOpen);
  }
  animating_ = true;
  target_ = target;
  pending_.clear();
  if (completion) pending_.push_back(std::move(completion));
  int generation = ++generation_;
  post(opening ? kWillOpen : kWillClose);
  if (generation != generation_) return;  // an observer moved the drawer meanwhile
  ui::Rect f = centreContainer_->frame();
  f.origin.x = centreOffsetFor(target);
  std::weak_ptr<DrawerContainer> weak = self;
  ui::animate(
      kAnimationDuration, {0, ui::AnimationCurve::EaseInOut}, [&] { centreContainer_->setFrame(f); },
      [weak, generation, target](bool) {
        auto s = weak.lock();
        if (!s || !s->animating_ || s->generation_ != generation) return;
        s->finish(generation, target, std::move(s->pending_));
      });
}

void DrawerContainer::finish(int generation, int target, std::vector<Completion> completions) {
  if (generation != generation_ || !animating_) return;
  auto self = shared_from_this();
  animating_ = false;
  ++generation_;
  pending_.clear();
  state_ = target;
  if (isViewLoaded()) {
    ui::performWithoutAnimation([&] {
      ui::Rect f = centreContainer_->frame();
      f.origin.x = centreOffsetFor(target);
      centreContainer_->setFrame(f);
    });
    tapCatcher_->setHidden(target == kClosed);
    if (target == kClosed) {
      leftContainer_->setHidden(true);
      rightContainer_->setHidden(true);
    }
  }
  post(target == kClosed ? kDidClose : kDidOpen);
  for (auto& c : completions)
    if (c) c();
}

}  // namespace fm::drawer
