/*
 * Implements the view tree: geometry, hierarchy, appearance, hit testing, coordinate conversion,
 * layout passes, first responder and animation bookkeeping. The setters for frame, bounds, alpha
 * and background colour check detail::capturingGroup(). Inside an animation block they record a
 * Running entry that goes from the current presentation value to the new value. They then store
 * the target at once, so plain getters return end values while the presentation getters
 * interpolate by the group's progress. A change made outside a block interrupts that property's
 * running animation, and its group completes as not finished. Layout is lazy: setNeedsLayout marks
 * the ancestors' subtree flags and asks the root Window to schedule a pass, which layoutIfNeeded
 * later runs top down.
 */
#include "platform/ui/view.h"

#include <algorithm>

#include "platform/ui/animation_internal.h"
#include "platform/ui/gesture.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace fm::ui {

namespace {

// With p = 0 this returns a and with p = 1 it returns b. Moving x from 0 to 100 at p = 0.5 gives
// 50.
Rect lerp(const Rect& a, const Rect& b, double p) {
  auto l = [p](double x, double y) { return x + (y - x) * p; };
  return {l(a.x(), b.x()), l(a.y(), b.y()), l(a.width(), b.width()), l(a.height(), b.height())};
}

Color lerp(const Color& a, const Color& b, double p) {
  auto l = [p](double x, double y) { return x + (y - x) * p; };
  return {l(a.r, b.r), l(a.g, b.g), l(a.b, b.b), l(a.a, b.a)};
}

// Grows the flexible parts of one axis by `delta`, in proportion to their sizes.
void flex(double& origin, double& size, double oldTotal, double delta, bool flexLead, bool flexSize,
          bool flexTrail) {
  // The trailing margin is the space left after the view. It is never written, so it silently
  // absorbs whatever the leading margin and size do not take.
  double lead = origin, trail = oldTotal - origin - size;
  double parts = (flexLead ? std::max(0.0, lead) : 0) + (flexSize ? std::max(0.0, size) : 0) +
                 (flexTrail ? std::max(0.0, trail) : 0);
  int count = int(flexLead) + int(flexSize) + int(flexTrail);
  if (count == 0) return;
  // Each flexible part gets a share of delta in proportion to its size. For oldTotal 300, origin
  // 50, size 100, flexible lead and size and delta 60, the parts total 150, so dLead is 20 and
  // dSize is 40. The result is origin 70 and size 140, with the trailing margin still 150. When
  // every flexible part is zero, delta is split evenly.
  auto share = [&](double part) { return parts > 0 ? delta * std::max(0.0, part) / parts : delta / count; };
  double dLead = flexLead ? share(lead) : 0;
  double dSize = flexSize ? share(size) : 0;
  origin += dLead;
  // The size is clamped at zero, so a large shrink can leave the view at zero width without using
  // all of delta.
  size = std::max(0.0, size + dSize);
}

}  // namespace

View::View() = default;

View::View(Rect frame) : frame_(frame), bounds_{0, 0, frame.width(), frame.height()} {}

// Clears the back pointers of subviews and recognizers, which may be kept alive by other owners,
// so that they no longer point at this view.
View::~View() {
  for (auto& s : subviews_) s->superview_ = nullptr;
  for (auto& r : recognizers_) r->view_ = nullptr;
}

// ---- geometry -------------------------------------------------------------------------------

void View::setFrame(Rect frame) {
  // Inside a block, the animation starts from where the view is drawn now, mid-flight if it is
  // already moving. Interrupting first completes the previous group before its entry is replaced.
  if (auto g = detail::capturingGroup()) {
    Rect from = presentationFrame();
    if (from != frame || frame != frame_) {
      interrupt(AnimatedProperty::Frame);
      auto& r = running_[AnimatedProperty::Frame];
      r.fromRect = from;
      r.toRect = frame;
      r.group = g;
    }
  } else if (frame != frame_) {
    interrupt(AnimatedProperty::Frame);
  }
  setFrameValue(frame);
}

// The bounds size follows the frame size, but the bounds origin is untouched. Subviews autoresize
// against the old size before the subclass hook runs and layout is requested.
void View::setFrameValue(Rect frame) {
  Size oldSize = bounds_.size;
  frame_ = frame;
  if (oldSize != frame.size) {
    bounds_.size = frame.size;
    resizeSubviews(oldSize);
    boundsSizeChanged(oldSize);
    setNeedsLayout();
  }
}

void View::setBounds(Rect bounds) {
  if (auto g = detail::capturingGroup()) {
    Rect from = bounds_;
    // The non-const running() also drops stale entries. The start point is the interpolated
    // in-flight bounds.
    if (auto* r = running(AnimatedProperty::Bounds)) {
      double p = r->group->progress();
      from = lerp(r->fromRect, r->toRect, p);
    }
    if (from != bounds) {
      interrupt(AnimatedProperty::Bounds);
      auto& r = running_[AnimatedProperty::Bounds];
      r.fromRect = from;
      r.toRect = bounds;
      r.group = g;
    }
  } else if (bounds != bounds_) {
    interrupt(AnimatedProperty::Bounds);
  }
  setBoundsValue(bounds);
}

// Mirrors the size into the frame and leaves the frame's origin alone. An origin-only change, such
// as a scroll offset, fires only boundsOriginChanged.
void View::setBoundsValue(Rect bounds) {
  Rect old = bounds_;
  bounds_ = bounds;
  if (old.size != bounds.size) {
    frame_.size = bounds.size;
    resizeSubviews(old.size);
    boundsSizeChanged(old.size);
    setNeedsLayout();
  }
  if (old.origin != bounds.origin) boundsOriginChanged();
}

// The size is kept. A 40×20 view centred at (100, 100) gets the origin (80, 90).
void View::setCenter(Point c) {
  setFrame({c.x - frame_.width() / 2, c.y - frame_.height() / 2, frame_.width(), frame_.height()});
}

// Starts from each subview's stored frame, which is its target, and changes only the axes that
// changed. The result goes through setFrame, so inside an animation block the subviews animate
// too.
void View::resizeSubviews(Size oldSize) {
  if (!autoresizesSubviews_) return;
  double dw = bounds_.width() - oldSize.width, dh = bounds_.height() - oldSize.height;
  for (auto& s : subviews_) {
    int m = s->autoresizingMask_;
    if (m == autoresizing::None) continue;
    Rect f = s->frame_;
    double x = f.x(), w = f.width(), y = f.y(), h = f.height();
    if (dw != 0)
      flex(x, w, oldSize.width, dw, m & autoresizing::FlexibleLeftMargin, m & autoresizing::FlexibleWidth,
           m & autoresizing::FlexibleRightMargin);
    if (dh != 0)
      flex(y, h, oldSize.height, dh, m & autoresizing::FlexibleTopMargin, m & autoresizing::FlexibleHeight,
           m & autoresizing::FlexibleBottomMargin);
    s->setFrame({x, y, w, h});
  }
}

// ---- hierarchy ------------------------------------------------------------------------------

void View::addSubview(ViewRef view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(ViewRef view, std::size_t index) {
  // Rejects null, this view itself and any ancestor of this view, any of which would form a cycle.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  // The window is captured before the move so that notifyMovedToWindow can tell whether it
  // changed.
  Window* oldWindow = view->window();
  if (view->superview_ == this) {
    // Moving within the same superview: only the order changes.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    std::size_t from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index refers to positions before the removal. Moving a view from 1 to 3 leaves it just
    // before the view that was at 3. This branch fires no hooks.
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    return;
  }
  if (view->superview_) view->removeFromSuperview();
  // An index past the end appends, which puts the view on top.
  subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
  view->superview_ = this;
  // Both the new subview and its ancestors are marked so the next pass lays it out.
  view->needsLayout_ = true;
  view->markSubtreeNeedsLayout();
  view->didMoveToSuperview();
  view->notifyMovedToWindow(oldWindow);
}

void View::insertSubviewBelow(ViewRef view, const View* sibling) {
  auto it =
      std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == sibling; });
  // If the sibling is not found, the view is placed on top. Below uses the sibling's index and
  // above uses the index after it.
  insertSubview(std::move(view),
                it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()));
}

void View::insertSubviewAbove(ViewRef view, const View* sibling) {
  auto it =
      std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == sibling; });
  insertSubview(std::move(view),
                it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  Window* oldWindow = window();
  if (oldWindow) {
    // A first responder inside the departing subtree is forced to resign while it is still in the
    // window.
    if (auto fr = oldWindow->firstResponder(); fr && fr->isDescendantOf(this)) fr->endEditing(true);
  }
  auto self = weak_from_this().lock();  // may be null while being constructed elsewhere
  auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                         [&](const ViewRef& v) { return v.get() == this; });
  // keep holds a reference so that erasing the parent's entry cannot destroy this view before the
  // hooks below have run.
  ViewRef keep;
  if (it != parent->subviews_.end()) {
    keep = *it;
    parent->subviews_.erase(it);
  }
  superview_ = nullptr;
  didMoveToSuperview();
  notifyMovedToWindow(oldWindow);
}

void View::removeAllSubviews() {
  // Iterates a copy because each removal erases from subviews_.
  auto copy = subviews_;
  for (auto& s : copy) s->removeFromSuperview();
}

// The last subview is drawn on top. A view that is not a subview is ignored.
void View::bringSubviewToFront(const View* view) {
  auto it =
      std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  ViewRef v = *it;
  subviews_.erase(it);
  subviews_.push_back(v);
}

void View::sendSubviewToBack(const View* view) {
  auto it =
      std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewRef& v) { return v.get() == view; });
  if (it == subviews_.end()) return;
  ViewRef v = *it;
  subviews_.erase(it);
  subviews_.insert(subviews_.begin(), v);
}

// The requested order comes first, skipping duplicates and views that are not subviews, and the
// remaining subviews follow in their current order. For subviews A, B, C and the order {C, X, C},
// the result is C, A, B.
void View::reorderSubviews(const std::vector<ViewRef>& order) {
  std::vector<ViewRef> result;
  result.reserve(subviews_.size());
  for (const auto& v : order)
    if (v && v->superview_ == this && std::find(result.begin(), result.end(), v) == result.end())
      result.push_back(v);
  for (const auto& v : subviews_)
    if (std::find(result.begin(), result.end(), v) == result.end()) result.push_back(v);
  subviews_ = std::move(result);
}

bool View::isDescendantOf(const View* ancestor) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == ancestor) return true;
  return false;
}

// Climbs to the root. A detached root, and any tree under a root that is not a Window, gives
// nullptr.
Window* View::window() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  if (v == this) return nullptr;  // a window answers for itself (Window overrides)
  return v->window();
}

// When the window changes, didMoveToWindow runs on this view and every descendant, using an
// explicit stack rather than recursion.
void View::notifyMovedToWindow(Window* oldWindow) {
  Window* now = window();
  if (now == oldWindow) return;
  std::vector<View*> stack{this};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    v->didMoveToWindow();
    for (auto& s : v->subviews_) stack.push_back(s.get());
  }
  if (now) setNeedsLayout();
}

// The default tag is 0, so viewWithTag(0) matches the first untagged view, usually this one.
ViewRef View::viewWithTag(int tag) {
  if (tag_ == tag) return weak_from_this().lock();
  for (auto& s : subviews_)
    if (auto found = s->viewWithTag(tag)) return found;
  return nullptr;
}

ViewRef findView(const ViewRef& root, const std::function<bool(const View&)>& match) {
  if (!root) return nullptr;
  if (match(*root)) return root;
  for (const auto& s : root->subviews())
    if (auto v = findView(s, match)) return v;
  return nullptr;
}

// Pre-order: each view is added before its subviews.
std::vector<ViewRef> findViews(const ViewRef& root, const std::function<bool(const View&)>& match) {
  std::vector<ViewRef> out;
  std::function<void(const ViewRef&)> walk = [&](const ViewRef& v) {
    if (match(*v)) out.push_back(v);
    for (const auto& s : v->subviews()) walk(s);
  };
  if (root) walk(root);
  return out;
}

// ---- appearance -----------------------------------------------------------------------------

void View::setBackgroundColor(Color color) {
  if (auto g = detail::capturingGroup()) {
    Color from = presentationBackgroundColor();
    // The same capture rule as setFrame, with the animation starting from the colour currently
    // drawn.
    if (from != color || color != backgroundColor_) {
      interrupt(AnimatedProperty::BackgroundColor);
      auto& r = running_[AnimatedProperty::BackgroundColor];
      r.fromColor = from;
      r.toColor = color;
      r.group = g;
    }
  } else if (color != backgroundColor_) {
    interrupt(AnimatedProperty::BackgroundColor);
  }
  backgroundColor_ = color;
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  // Hiding a subtree forces its first responder to resign. Showing it does not restore the
  // responder.
  if (hidden) {
    if (Window* w = window())
      if (auto fr = w->firstResponder(); fr && fr->isDescendantOf(this)) fr->endEditing(true);
  }
  if (superview_) superview_->setNeedsLayout();
}

void View::setAlpha(double alpha) {
  // Out-of-range values are clamped before use, so 1.5 is stored and animated as 1.
  alpha = std::clamp(alpha, 0.0, 1.0);
  if (auto g = detail::capturingGroup()) {
    double from = presentationAlpha();
    if (from != alpha || alpha != alpha_) {
      interrupt(AnimatedProperty::Alpha);
      auto& r = running_[AnimatedProperty::Alpha];
      r.fromAlpha = from;
      r.toAlpha = alpha;
      r.group = g;
    }
  } else if (alpha != alpha_) {
    interrupt(AnimatedProperty::Alpha);
  }
  alpha_ = alpha;
}

std::optional<Color> View::tintColor() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->tint_) return v->tint_;
  return std::nullopt;
}

// Uses the same 0.01 alpha cutoff as hitTest.
bool View::isVisibleInTree() const {
  for (const View* v = this; v; v = v->superview_)
    if (v->hidden_ || v->alpha_ <= 0.01) return false;
  return true;
}

// ---- gestures and hit testing ---------------------------------------------------------------

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // A recognizer attached elsewhere is detached from that view first. Adding one that is already
  // here changes nothing.
  if (recognizer->view_ && recognizer->view_ != this)
    recognizer->view_->removeGestureRecognizer(recognizer.get());
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizer->view_ = this;
  recognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                         [&](const auto& r) { return r.get() == recognizer; });
  if (it == recognizers_.end()) return;
  (*it)->view_ = nullptr;
  recognizers_.erase(it);
}

bool View::pointInside(Point point) const { return bounds_.contains(point); }

// Subviews are tried from the top down, so the frontmost view wins, and only for points inside
// this view's bounds. The point is shifted into the child's coordinates: for a child framed at x =
// 10 with a bounds origin of 0, x = 15 becomes 5. With no subview hit, this view answers.
ViewRef View::hitTest(Point point) {
  if (hidden_ || !userInteraction_ || alpha_ <= 0.01) return nullptr;
  if (!pointInside(point)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    const auto& s = *it;
    Point local{point.x - s->frame_.x() + s->bounds_.x(), point.y - s->frame_.y() + s->bounds_.y()};
    if (auto hit = s->hitTest(local)) return hit;
  }
  return weak_from_this().lock();
}

// ---- coordinates ----------------------------------------------------------------------------

Point View::convertPoint(Point p, const View* to) const {
  // Adds each view's frame origin minus its bounds origin up to, but not including, the root,
  // giving root coordinates. The `to` view then converts back down from the root.
  for (const View* v = this; v->superview_; v = v->superview_) {
    p.x += v->frame_.x() - v->bounds_.x();
    p.y += v->frame_.y() - v->bounds_.y();
  }
  if (!to) return p;
  return to->convertPointFrom(p, nullptr);
}

Point View::convertPointFrom(Point p, const View* from) const {
  if (from) p = from->convertPoint(p, nullptr);
  for (const View* v = this; v->superview_; v = v->superview_) {
    p.x -= v->frame_.x() - v->bounds_.x();
    p.y -= v->frame_.y() - v->bounds_.y();
  }
  return p;
}

// Only the origin is converted; the size passes through unchanged.
Rect View::convertRect(Rect r, const View* to) const { return {convertPoint(r.origin, to), r.size}; }

Rect View::convertRectFrom(Rect r, const View* from) const {
  return {convertPointFrom(r.origin, from), r.size};
}

// ---- layout ---------------------------------------------------------------------------------

void View::sizeToFit() {
  // Keeps the origin and resizes to whatever the subclass reports.
  Size s = sizeThatFits(bounds_.size);
  setFrame({frame_.origin, s});
}

void View::setNeedsLayout() {
  needsLayout_ = true;
  markSubtreeNeedsLayout();
}

// Climbing stops at the first ancestor that is already marked, since everything above it is marked
// too. The walk still continues to the root to find a Window to schedule.
void View::markSubtreeNeedsLayout() {
  subtreeNeedsLayout_ = true;
  View* top = this;
  for (View* v = superview_; v; v = v->superview_) {
    top = v;
    if (v->subtreeNeedsLayout_) {
      // Already marked up to the root; still find the window to schedule a pass.
      while (top->superview_) top = top->superview_;
      break;
    }
    v->subtreeNeedsLayout_ = true;
  }
  if (auto* w = dynamic_cast<Window*>(top)) w->scheduleLayout();
}

// keep holds this view alive through the callbacks. needsLayout_ is cleared before layoutSubviews,
// so a setNeedsLayout made during layout waits for the next pass.
void View::layoutIfNeeded() {
  auto keep = weak_from_this().lock();
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
    if (controller_) {
      controller_->layoutChildren();
      controller_->viewDidLayoutSubviews();
    }
  }
  if (subtreeNeedsLayout_) {
    subtreeNeedsLayout_ = false;
    auto copy = subviews_;
    // Walks a copy and skips subviews that were removed during layout.
    for (auto& s : copy)
      if (s->superview_ == this) s->layoutIfNeeded();
  }
}

// ---- first responder ------------------------------------------------------------------------

bool View::isFirstResponder() const {
  Window* w = window();
  return w && w->firstResponder().get() == this;
}

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  Window* w = window();
  if (!w) return false;
  if (isFirstResponder()) return true;
  auto self = weak_from_this().lock();
  // From one responder to the next the keyboard stays up: it is updated once, at the end.
  w->holdKeyboard(true);
  struct Release {
    Window* window;
    std::shared_ptr<View> keep;  // the window lives until it is released
    ~Release() { window->holdKeyboard(false); }
  } release{w, w->weak_from_this().lock()};
  // A current responder that refuses to resign blocks the change.
  if (auto current = w->firstResponder(); current && !current->resignFirstResponder()) return false;
  if (!shouldBecomeFirstResponder()) return false;
  if (window() != w) return false;  // the delegate moved us away
  w->setFirstResponder(this);
  didBecomeFirstResponder();
  w->updateKeyboard();
  return true;
}

// A view that is not first responder trivially succeeds.
bool View::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  auto self = weak_from_this().lock();
  if (!shouldResignFirstResponder()) return false;
  Window* w = window();
  if (w) w->setFirstResponder(nullptr);
  didResignFirstResponder();
  if (w) w->updateKeyboard();
  return true;
}

void View::reloadInputViews() {
  if (!isFirstResponder()) return;
  if (Window* w = window()) w->updateKeyboard();
}

bool View::endEditing(bool force) {
  Window* w = window();
  if (!w) return true;
  auto fr = w->firstResponder();
  if (!fr || !fr->isDescendantOf(this)) return true;
  // The forced path skips shouldResignFirstResponder but still runs didResignFirstResponder and
  // the keyboard update.
  if (!force) return fr->resignFirstResponder();
  w->setFirstResponder(nullptr);
  fr->didResignFirstResponder();
  w->updateKeyboard();
  return true;
}

// ---- associated values ----------------------------------------------------------------------

void View::setAssociatedValue(const std::string& key, Value value) {
  std::lock_guard lock(associatedMutex_);
  // Storing an absent value removes the key, so a later lookup returns a default Value.
  if (value.isAbsent())
    associated_.erase(key);
  else
    associated_[key] = std::move(value);
}

Value View::associatedValue(const std::string& key) const {
  std::lock_guard lock(associatedMutex_);
  auto it = associated_.find(key);
  return it == associated_.end() ? Value() : it->second;
}

// ---- animations -----------------------------------------------------------------------------

View::Running* View::running(AnimatedProperty p) {
  // Entries whose group is missing or done are erased here, while the const overload only hides
  // them.
  auto it = running_.find(p);
  if (it == running_.end()) return nullptr;
  if (!it->second.group || it->second.group->done) {
    running_.erase(it);
    return nullptr;
  }
  return &it->second;
}

const View::Running* View::running(AnimatedProperty p) const {
  auto it = running_.find(p);
  if (it == running_.end() || !it->second.group || it->second.group->done) return nullptr;
  return &it->second;
}

void View::interrupt(AnimatedProperty p) {
  auto it = running_.find(p);
  if (it == running_.end()) return;
  auto group = it->second.group;
  // The entry is erased before the group completes, so the completion no longer sees this property
  // as animating.
  running_.erase(it);
  if (group && !group->done) group->complete(false, false);
}

bool View::isAnimating(AnimatedProperty p) const { return running(p) != nullptr; }

void View::cancelAnimations() {
  for (auto p : {AnimatedProperty::Frame, AnimatedProperty::Bounds, AnimatedProperty::Alpha,
                 AnimatedProperty::BackgroundColor})
    interrupt(p);
}

Rect View::presentationFrame() const {
  if (auto* r = running(AnimatedProperty::Frame)) return lerp(r->fromRect, r->toRect, r->group->progress());
  return frame_;
}

Rect View::presentationBounds() const {
  if (auto* r = running(AnimatedProperty::Bounds)) return lerp(r->fromRect, r->toRect, r->group->progress());
  return bounds_;
}

// For example, from 0 to 1 at progress 0.25 the drawn alpha is 0.25.
double View::presentationAlpha() const {
  if (auto* r = running(AnimatedProperty::Alpha)) {
    double p = r->group->progress();
    return r->fromAlpha + (r->toAlpha - r->fromAlpha) * p;
  }
  return alpha_;
}

Color View::presentationBackgroundColor() const {
  if (auto* r = running(AnimatedProperty::BackgroundColor))
    return lerp(r->fromColor, r->toColor, r->group->progress());
  return backgroundColor_;
}

}  // namespace fm::ui
