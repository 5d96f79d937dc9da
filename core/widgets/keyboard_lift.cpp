#include "core/widgets/keyboard_lift.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/dispatch/dispatch.h"
#include "platform/ui/animation.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace tk {

namespace {

using fm::ui::EdgeInsets;
using fm::ui::Point;
using fm::ui::Rect;
using fm::ui::View;

// Room kept between what must show and the keyboard or the status bar.
constexpr double kKeyboardMargin = 8;

// What one view does as the keyboard comes and goes.
class KeyboardFollower {
 public:
  virtual ~KeyboardFollower() = default;
  // The keyboard comes up or moves to serve `field` (inside the view); its top, toolbar
  // included, will stand at `keyboardTop` in the window.
  virtual void keyboardWillShow(View& field, double keyboardTop, double duration) = 0;
  // The keyboard goes, or serves a field elsewhere.
  virtual void keyboardWillHide(double duration) = 0;
};

double durationOf(const fm::ui::Notification& n) {
  return n.userInfo[fm::ui::kKeyboardAnimationDurationKey].doubleValue();
}

void follow(View& view, std::shared_ptr<KeyboardFollower> follower) {
  std::weak_ptr<View> weak = view.weak_from_this();
  // Registered with the view as the observer: the registrations end with it.
  std::shared_ptr<void> owner = view.shared_from_this();
  auto& centre = fm::ui::NotificationCenter::defaultCenter();
  centre.addObserver(owner, fm::ui::kKeyboardWillShowNotification, nullptr,
                     [weak, follower](const fm::ui::Notification& n) {
                       auto shown = weak.lock();
                       fm::ui::Window* window = shown ? shown->window() : nullptr;
                       if (!window || n.sender != window) return;
                       auto field = window->firstResponder();
                       if (!field || !field->isDescendantOf(shown.get())) {
                         follower->keyboardWillHide(durationOf(n));
                         return;
                       }
                       follower->keyboardWillShow(*field, fm::ui::keyboardFrameEnd(n.userInfo).minY(), durationOf(n));
                     });
  centre.addObserver(owner, fm::ui::kKeyboardWillHideNotification, nullptr,
                     [follower](const fm::ui::Notification& n) { follower->keyboardWillHide(durationOf(n)); });
}

// A block that rides up: where it rests while no keyboard serves it.
class BodyLift : public KeyboardFollower {
 public:
  BodyLift(View& body, Rect alsoShown) : body_(body.weak_from_this()), alsoShown_(alsoShown) {}

  void keyboardWillShow(View& field, double keyboardTop, double duration) override {
    auto view = body_.lock();
    if (!view) return;
    if (!rest_) rest_ = view->frame().origin;
    // Where the field and the rest stand in the window with the body at rest.
    Rect fieldInBody = field.convertRect(field.bounds(), view.get());
    Rect wanted = fieldInBody.united(alsoShown_);
    double restTop = view->superview() ? view->superview()->convertPoint(*rest_, nullptr).y : rest_->y;
    double limit = keyboardTop - kKeyboardMargin;
    double screenTop = fm::ui::statusBarHeight() + kKeyboardMargin;
    // Up only, as far as the keyboard needs; what cannot all fit keeps the field in view.
    double lift = std::max(0.0, restTop + wanted.maxY() - limit);
    if (restTop + wanted.minY() - lift < screenTop) lift = std::max(0.0, restTop + fieldInBody.maxY() - limit);
    move({rest_->x, rest_->y - lift}, duration);
  }

  void keyboardWillHide(double duration) override {
    if (!rest_) return;
    move(*rest_, duration);
    rest_.reset();
  }

 private:
  void move(Point to, double duration) {
    auto view = body_.lock();
    if (!view) return;
    fm::ui::animate(duration, {0, fm::ui::AnimationCurve::EaseInOut}, [&] { view->setOrigin(to); });
  }

  std::weak_ptr<View> body_;
  Rect alsoShown_;
  std::optional<Point> rest_;
};

// A form that scrolls: its bottom inset while no keyboard serves it.
class ScrollLift : public KeyboardFollower, public std::enable_shared_from_this<ScrollLift> {
 public:
  ScrollLift(fm::ui::ScrollView& form, double pinnedTop)
      : form_(std::static_pointer_cast<fm::ui::ScrollView>(form.shared_from_this())), pinnedTop_(pinnedTop) {}

  void keyboardWillShow(View& field, double keyboardTop, double) override {
    auto form = form_.lock();
    if (!form) return;
    ++turn_;  // a going announced just before is called off
    if (!restBottom_) restBottom_ = form->contentInset().bottom;
    const double covered = std::max(0.0, form->frameInWindow().maxY() - (keyboardTop - kKeyboardMargin));
    EdgeInsets inset = form->contentInset();
    inset.bottom = *restBottom_ + covered;
    form->setContentInset(inset);

    // The field into the part that shows; what cannot all show keeps the field's top in view.
    const Rect at = field.convertRect(field.bounds(), form.get());
    Point offset = form->contentOffset();
    const double shownBottom = offset.y + form->bounds().height() - covered;
    if (at.maxY() > shownBottom) offset.y += at.maxY() - shownBottom;
    if (at.minY() < offset.y + pinnedTop_) offset.y = at.minY() - pinnedTop_;
    offset.y = std::clamp(offset.y, form->minContentOffset().y, form->maxContentOffset().y);
    if (offset != form->contentOffset()) form->setContentOffset(offset, false);
  }

  void keyboardWillHide(double) override {
    if (!restBottom_) return;
    // A row that scrolls away takes its field's keyboard with it, and the next row's field
    // brings it back at once: the room stays unless the keyboard is still gone a turn later.
    const unsigned turn = ++turn_;
    fm::dispatch::asyncFor<ScrollLift>(fm::dispatch::main(), weak_from_this(), [turn](ScrollLift& lift) {
      if (lift.turn_ == turn) lift.giveRoomBack();
    });
  }

 private:
  void giveRoomBack() {
    auto form = form_.lock();
    if (!form || !restBottom_) return;
    EdgeInsets inset = form->contentInset();
    inset.bottom = *restBottom_;
    restBottom_.reset();
    // The scroll view brings an offset past the end of its content back with the inset.
    form->setContentInset(inset);
  }

  std::weak_ptr<fm::ui::ScrollView> form_;
  double pinnedTop_;
  std::optional<double> restBottom_;
  unsigned turn_ = 0;
};

}  // namespace

void keepAboveKeyboard(View& body, Rect alsoShown) { follow(body, std::make_shared<BodyLift>(body, alsoShown)); }

void scrollAboveKeyboard(fm::ui::ScrollView& form, double pinnedTop) {
  follow(form, std::make_shared<ScrollLift>(form, pinnedTop));
}

}  // namespace tk
