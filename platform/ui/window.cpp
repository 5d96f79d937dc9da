#include "platform/ui/window.h"

#include <algorithm>

#include "platform/dispatch/dispatch.h"
#include "platform/ui/animation.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"

namespace fm::ui {

namespace {

// A layer of the window that only its subviews take touches in (the keyboard's layer spans
// the window but must not block what is above the keyboard).
class PassThroughView : public View {
 public:
  using View::View;
  std::string kind() const override { return "KeyboardLayer"; }
  ViewRef hitTest(Point point) override {
    ViewRef hit = View::hitTest(point);
    return hit.get() == this ? nullptr : hit;
  }
};

}  // namespace

KeyboardView::KeyboardView() : View(Rect{0, 0, 320, kHeight}) {
  setBackgroundColor(Color{0.82, 0.84, 0.86, 1});
}

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(Rect frame) : View(frame) {
  keyboardHost_ = std::make_shared<PassThroughView>(Rect{0, 0, frame.width(), frame.height()});
  keys_ = std::make_shared<KeyboardView>();
  addSubview(keyboardHost_);
}

Window::~Window() = default;

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setRootViewController(ViewControllerRef controller) {
  if (controller == root_) return;
  ViewControllerRef old = root_;
  if (old) {
    if (visible_ && old->isOnScreen()) {
      old->beginAppearanceTransition(false, false);
      old->endAppearanceTransition();
    }
    if (auto v = old->viewIfLoaded(); v && v->superview() == this) v->removeFromSuperview();
  }
  root_ = std::move(controller);
  if (!root_) return;
  ViewRef v = root_->view();
  insertSubview(v, 0);
  setNeedsLayout();
  layoutIfNeeded();
  restack();
  if (visible_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

void Window::makeKeyAndVisible() {
  visible_ = true;
  if (auto self = std::static_pointer_cast<Window>(weak_from_this().lock()))
    Application::shared().setKeyWindow(self);
  setNeedsLayout();
  layoutIfNeeded();
  if (root_ && !root_->isOnScreen()) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

ViewControllerRef Window::topViewController() const { return root_ ? root_->topPresented() : nullptr; }

void Window::boundsSizeChanged(Size) {
  if (keyboardHost_) keyboardHost_->setFrame(bounds());
  setNeedsLayout();
}

// ---- layers ---------------------------------------------------------------------------------

void Window::addPresentedView(const ViewRef& view) {
  addSubview(view);
  presented_.push_back(view);
  restack();
  setNeedsLayout();
}

void Window::addOverlay(const ViewRef& view) {
  addSubview(view);
  overlays_.push_back(view);
  restack();
  setNeedsLayout();
}

std::vector<ViewRef> Window::overlays() const {
  std::vector<ViewRef> out;
  for (const auto& w : overlays_)
    if (auto v = w.lock(); v && v->superview() == this) out.push_back(v);
  return out;
}

ViewRef Window::topOverlay() const {
  auto all = overlays();
  return all.empty() ? nullptr : all.back();
}

void Window::restack() {
  auto alive = [this](std::vector<std::weak_ptr<View>>& list) {
    std::vector<ViewRef> out;
    std::vector<std::weak_ptr<View>> kept;
    for (const auto& w : list)
      if (auto v = w.lock(); v && v->superview() == this) {
        out.push_back(v);
        kept.push_back(v);
      }
    list = std::move(kept);
    return out;
  };
  std::vector<ViewRef> presented = alive(presented_);
  std::vector<ViewRef> overlays = alive(overlays_);
  std::vector<ViewRef> order;
  ViewRef rootView = root_ ? root_->viewIfLoaded() : nullptr;
  if (rootView && rootView->superview() == this) order.push_back(rootView);
  order.insert(order.end(), presented.begin(), presented.end());
  for (const auto& v : subviews())
    if (v != rootView && v != keyboardHost_ &&
        std::find(presented.begin(), presented.end(), v) == presented.end() &&
        std::find(overlays.begin(), overlays.end(), v) == overlays.end())
      order.push_back(v);
  order.push_back(keyboardHost_);
  order.insert(order.end(), overlays.begin(), overlays.end());
  reorderSubviews(order);
}

void Window::scheduleLayout() {
  if (layoutScheduled_) return;
  layoutScheduled_ = true;
  std::weak_ptr<View> weak = weak_from_this();
  if (weak.expired()) {
    layoutScheduled_ = false;
    return;
  }
  dispatch::async(dispatch::main(), [weak] {
    if (auto self = std::static_pointer_cast<Window>(weak.lock())) {
      self->layoutScheduled_ = false;
      self->layoutIfNeeded();
    }
  });
}

// ---- first responder and keyboard -----------------------------------------------------------

void Window::setFirstResponder(View* view) {
  if (!view)
    firstResponder_.reset();
  else
    firstResponder_ = view->weak_from_this();
}

void Window::holdKeyboard(bool hold) {
  if (hold) {
    ++keyboardHolds_;
    return;
  }
  if (keyboardHolds_ > 0 && --keyboardHolds_ == 0 && keyboardUpdateWaiting_) updateKeyboard();
}

void Window::updateKeyboard() {
  if (keyboardHolds_ > 0) {
    keyboardUpdateWaiting_ = true;
    return;
  }
  keyboardUpdateWaiting_ = false;
  KeyboardState k;
  ViewRef fr = firstResponder();
  const double W = bounds().width(), H = bounds().height();
  if (fr && fr->window() == this) {
    k.shown = true;
    k.responder = fr;
    k.inputView = fr->inputView();
    k.accessoryView = fr->inputAccessoryView();
    double kh = KeyboardView::kHeight;
    if (k.inputView && k.inputView->frame().height() > 0) kh = k.inputView->frame().height();
    k.frame = {0, H - kh, W, kh};
    if (k.accessoryView) {
      double ah = k.accessoryView->frame().height() > 0 ? k.accessoryView->frame().height() : 44;
      k.accessoryFrame = {0, H - kh - ah, W, ah};
    }
  }
  // Take down what no longer rides on the keyboard, then put up what does.
  for (const auto& v : std::vector<ViewRef>(keyboardHost_->subviews()))
    if (v != k.accessoryView && v != k.inputView && (v != keys_ || k.inputView || !k.shown))
      v->removeFromSuperview();
  if (k.shown) {
    ViewRef body = k.inputView ? k.inputView : std::static_pointer_cast<View>(keys_);
    if (body->superview() != keyboardHost_.get()) keyboardHost_->addSubview(body);
    body->setFrame(k.frame);
    if (k.accessoryView) {
      if (k.accessoryView->superview() != keyboardHost_.get()) keyboardHost_->addSubview(k.accessoryView);
      k.accessoryView->setFrame(k.accessoryFrame);
    }
  }
  KeyboardState before = std::move(keyboard_);
  keyboard_ = k;
  restack();
  // Told last, with everything in place: an observer may move views or the responder.
  const char* told = nullptr;
  Rect end;
  if (k.shown && (!before.shown || before.responder != k.responder || before.frame != k.frame ||
                  before.accessoryFrame != k.accessoryFrame)) {
    told = kKeyboardWillShowNotification;
    end = k.frame.united(k.accessoryFrame);
  } else if (!k.shown && before.shown) {
    told = kKeyboardWillHideNotification;
    end = before.frame.united(before.accessoryFrame);
    end.origin.y = bounds().height();  // gone below the screen
  }
  if (!told) return;
  NotificationCenter::defaultCenter().post(
      told, this,
      Value::dict({{kKeyboardFrameEndKey,
                    Value::dict({{"x", end.x()}, {"y", end.y()}, {"width", end.width()}, {"height", end.height()}})},
                   {kKeyboardAnimationDurationKey, kKeyboardAnimationDuration}}));
}

Rect keyboardFrameEnd(const Value& userInfo) {
  const Value& f = userInfo[kKeyboardFrameEndKey];
  return {f["x"].doubleValue(), f["y"].doubleValue(), f["width"].doubleValue(), f["height"].doubleValue()};
}

// ---- touches --------------------------------------------------------------------------------

ViewRef Window::hitTest(Point point) {
  layoutIfNeeded();
  return View::hitTest(point);
}

ViewRef Window::tapAt(Point point) {
  auto keep = weak_from_this().lock();
  layoutIfNeeded();
  ViewRef hit = View::hitTest(point);
  if (!hit) return nullptr;
  // The deepest enabled tap recogniser on the way up takes the tap, unless a control or a text
  // input under it does: as on the phone, buttons, fields and text views keep their own taps
  // (a tap-to-end-editing recogniser must not keep a comment box from being edited). Other
  // views under it (a table's cells) lose the tap when it cancels touches.
  std::shared_ptr<TapGestureRecognizer> recognizer;
  View* recognizerView = nullptr;
  for (View* v = hit.get(); v && !recognizer; v = v->superview())
    for (const auto& r : v->gestureRecognizers())
      if (auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(r); tap && tap->isEnabled()) {
        recognizer = tap;
        recognizerView = v;
        break;
      }
  if (recognizer) {
    for (View* v = hit.get(); v && v != recognizerView; v = v->superview())
      if (dynamic_cast<Control*>(v) || v->canBecomeFirstResponder()) recognizer.reset();
  }
  if (recognizer) {
    ViewRef target = recognizerView->weak_from_this().lock();
    recognizer->recognize();
    if (recognizer->cancelsTouchesInView()) return target;
  }
  std::vector<ViewRef> chain;
  for (View* v = hit.get(); v; v = v->superview())
    if (auto s = v->weak_from_this().lock()) chain.push_back(s);
  for (const auto& v : chain) {
    if (v->window() != this) continue;  // an earlier handler took it off the screen
    Point local = v->convertPointFrom(point, nullptr);
    if (v->handleTap(local)) return v;
  }
  return nullptr;
}

// ---- rotation -------------------------------------------------------------------------------

void Window::rotate(InterfaceOrientation to, double duration) {
  if (to == orientation_ || !root_) return;
  std::vector<ViewControllerRef> chain;
  for (auto c = root_->topPresented(); c; c = c->primaryChild()) chain.push_back(c);
  if (chain.empty() || !(chain.back()->supportedInterfaceOrientations() & orientations::maskOf(to))) return;
  InterfaceOrientation from = orientation_;
  for (auto& c : chain) c->willRotateToInterfaceOrientation(to, duration);
  orientation_ = to;
  Size screen = Screen::main().bounds().size;
  Size size = isPortrait(to) ? screen : Size{screen.height, screen.width};
  animate(
      duration,
      [&] {
        setFrame({0, 0, size.width, size.height});
        layoutIfNeeded();
        for (auto& c : chain) c->willAnimateRotationToInterfaceOrientation(to, duration);
      },
      [chain, from](bool) {
        for (auto& c : chain) c->didRotateFromInterfaceOrientation(from);
      });
}

void Window::turnToSupportedOrientation(double duration) {
  if (!root_) return;
  ViewControllerRef top;
  for (auto c = root_->topPresented(); c; c = c->primaryChild()) top = c;
  if (!top) return;
  int supported = top->supportedInterfaceOrientations();
  if (supported & orientations::maskOf(orientation_)) return;
  for (InterfaceOrientation o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeLeft,
                                 InterfaceOrientation::LandscapeRight, InterfaceOrientation::PortraitUpsideDown})
    if (supported & orientations::maskOf(o)) {
      rotate(o, duration);
      return;
    }
}

void Window::layoutSubviews() {
  Rect content = bounds();
  if (systemVersion() < 7) {
    double bar = statusBarHeight();
    content = {0, bar, content.width(), content.height() - bar};
  }
  if (root_)
    if (auto v = root_->viewIfLoaded(); v && v->superview() == this) v->setFrame(content);
  for (const auto& w : presented_)
    if (auto v = w.lock(); v && v->superview() == this) v->setFrame(content);
  keyboardHost_->setFrame(bounds());
  for (const auto& o : overlays()) o->setFrame(bounds());
}

}  // namespace fm::ui
