#include "members/login/layout_parts.h"

#include <algorithm>
#include <optional>

#include "core/util/hex_color.h"
#include "platform/ui/animation.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace tk {

void styleFormField(fm::ui::TextField& field, fm::ui::KeyboardType keyboard, bool secure) {
  field.setBorderStyle(fm::ui::TextBorderStyle::RoundedRect);
  field.setBackgroundColor(fm::Color::white());
  field.setFont(fm::ui::Font::system(16));
  field.setKeyboardType(keyboard);
  field.setSecureTextEntry(secure);
  field.layer().cornerRadius = 6;
}

void styleFilledButton(fm::ui::Button& button, const char* hexColor) {
  button.setTitleColor(fm::Color::white());
  button.titleLabel().setFont(fm::ui::Font::boldSystem(17));
  button.setBackgroundColor(colorWithHexString(hexColor));
  button.layer().cornerRadius = 6;
}

void styleLinkButton(fm::ui::Button& button) {
  button.setTitleColor(fm::Color::white());
  button.titleLabel().setFont(fm::ui::Font::system(14));
}

void styleWhiteLabel(fm::ui::Label& label, fm::ui::Font font) {
  label.setFont(std::move(font));
  label.setTextColor(fm::Color::white());
  label.setTextAlignment(fm::ui::TextAlignment::Center);
}

namespace {

// Room kept between what must show and the keyboard or the status bar.
constexpr double kKeyboardMargin = 8;

// The body's own state: where it rests while no keyboard serves it.
struct KeyboardLift {
  std::weak_ptr<fm::ui::View> body;
  fm::ui::Rect alsoShown;
  std::optional<fm::ui::Point> rest;

  void move(fm::ui::Point to, double duration) {
    auto view = body.lock();
    if (!view) return;
    fm::ui::animate(duration, {0, fm::ui::AnimationCurve::EaseInOut}, [&] { view->setOrigin(to); });
  }

  void keyboardWillShow(const fm::ui::Notification& n) {
    auto view = body.lock();
    fm::ui::Window* window = view ? view->window() : nullptr;
    if (!window || n.sender != window) return;
    double duration = n.userInfo[fm::ui::kKeyboardAnimationDurationKey].doubleValue();
    auto field = window->firstResponder();
    if (!field || !field->isDescendantOf(view.get())) {
      keyboardWillHide(n);
      return;
    }
    if (!rest) rest = view->frame().origin;
    // Where the field and the rest stand in the window with the body at rest.
    fm::ui::Rect fieldInBody = field->convertRect(field->bounds(), view.get());
    fm::ui::Rect wanted = fieldInBody.united(alsoShown);
    double restTop = view->superview() ? view->superview()->convertPoint(*rest, nullptr).y : rest->y;
    double keyboardTop = fm::ui::keyboardFrameEnd(n.userInfo).minY() - kKeyboardMargin;
    double screenTop = fm::ui::statusBarHeight() + kKeyboardMargin;
    // Up only, as far as the keyboard needs; what cannot all fit keeps the field in view.
    double lift = std::max(0.0, restTop + wanted.maxY() - keyboardTop);
    if (restTop + wanted.minY() - lift < screenTop)
      lift = std::max(0.0, restTop + fieldInBody.maxY() - keyboardTop);
    move({rest->x, rest->y - lift}, duration);
  }

  void keyboardWillHide(const fm::ui::Notification& n) {
    if (!rest) return;
    move(*rest, n.userInfo[fm::ui::kKeyboardAnimationDurationKey].doubleValue());
    rest.reset();
  }
};

}  // namespace

void keepAboveKeyboard(fm::ui::View& body, fm::ui::Rect alsoShown) {
  auto lift = std::make_shared<KeyboardLift>();
  lift->body = body.weak_from_this();
  lift->alsoShown = alsoShown;
  // Registered with the body as the observer: the registrations end with it.
  std::shared_ptr<void> owner = body.shared_from_this();
  auto& centre = fm::ui::NotificationCenter::defaultCenter();
  centre.addObserver(owner, fm::ui::kKeyboardWillShowNotification, nullptr,
                     [lift](const fm::ui::Notification& n) { lift->keyboardWillShow(n); });
  centre.addObserver(owner, fm::ui::kKeyboardWillHideNotification, nullptr,
                     [lift](const fm::ui::Notification& n) { lift->keyboardWillHide(n); });
}

}  // namespace tk
