#pragma once

// The window: the root of what is on screen. It shows, bottom to top: its root controller's
// view, the views of modally presented controllers, the keyboard (with its accessory view or
// the responder's input view) and alerts and sheets. It tracks the first responder and lays
// itself out before hit testing.

#include <memory>
#include <vector>

#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace fm::ui {

// The on-screen keyboard as a state: shown while a text input is first responder.
struct KeyboardState {
  bool shown = false;
  ViewRef responder;      // the first responder it serves
  ViewRef inputView;      // shown in place of the keys, or nullptr for the keys
  ViewRef accessoryView;  // riding above, or nullptr
  Rect frame;             // keys (or input view) in window coordinates
  Rect accessoryFrame;    // in window coordinates; empty without accessory
};

// Posted by the window (as the sender) through the default notification centre as the
// keyboard comes up, moves or changes what it serves (another field), and as it goes. Their
// values: kKeyboardFrameEndKey, where the keyboard stands once there, accessory included, in
// window coordinates, as {"x", "y", "width", "height"}; kKeyboardAnimationDurationKey, the
// seconds its move takes.
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShow";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHide";
inline constexpr const char* kKeyboardFrameEndKey = "frameEnd";
inline constexpr const char* kKeyboardAnimationDurationKey = "duration";
inline constexpr double kKeyboardAnimationDuration = 0.25;
// The keyboard's end frame read back from one of those notifications' values.
Rect keyboardFrameEnd(const Value& userInfo);

// The view standing for the system keyboard's keys.
class KeyboardView : public View {
 public:
  static constexpr double kHeight = 216;
  KeyboardView();
  std::string kind() const override { return "Keyboard"; }
  // Taps on the keys do nothing here: typing comes through the automation.
  bool handleTap(Point) override { return true; }
};

class Window : public View {
 public:
  Window();
  explicit Window(Rect frame);
  ~Window() override;

  std::string kind() const override { return "Window"; }
  Window* window() const override { return const_cast<Window*>(this); }

  ViewControllerRef rootViewController() const { return root_; }
  void setRootViewController(ViewControllerRef controller);
  // Makes this the application's key window and shows it: the root appears.
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  bool isVisible() const { return visible_; }

  // The controller on top: the root, or the last controller presented over it.
  ViewControllerRef topViewController() const;

  // First responder and keyboard.
  ViewRef firstResponder() const { return firstResponder_.lock(); }
  const KeyboardState& keyboard() const { return keyboard_; }

  // Alerts and sheets currently shown, oldest first.
  std::vector<ViewRef> overlays() const;
  ViewRef topOverlay() const;

  // A person's tap at a window point: the deepest view there handles it, or one of its
  // superviews. Answers the view that handled it, nullptr when nothing did.
  ViewRef tapAt(Point point);
  // Lays out the whole tree, then answers the view under the point.
  ViewRef hitTest(Point point) override;

  // Rotation: when the top controller supports the orientation, the window's content turns
  // (its size swaps between portrait and landscape) and the controller hears the rotation
  // calls, the frame changes inside an animation of `duration`.
  InterfaceOrientation orientation() const { return orientation_; }
  void rotate(InterfaceOrientation to, double duration = 0.4);
  // When the screen now on view cannot show in the window's orientation (a portrait page come
  // back from a gallery turned to landscape), the content turns, with the rotation calls, to
  // the first orientation that screen supports, portrait first.
  void turnToSupportedOrientation(double duration);

  // Keeps the layers in order (presented views over the root, then keyboard, then overlays).
  void restack();
  // Internal: used by controllers, text inputs, alerts and sheets.
  void addPresentedView(const ViewRef& view);
  void addOverlay(const ViewRef& view);
  void setFirstResponder(View* view);
  void updateKeyboard();
  // While held (responders changing hands), keyboard updates wait for the release, which runs
  // the last one asked for.
  void holdKeyboard(bool hold);
  // Asks for a layout pass of the whole window on the main queue (views that changed ask).
  void scheduleLayout();

 protected:
  void boundsSizeChanged(Size oldSize) override;
  void layoutSubviews() override;

 private:
  ViewControllerRef root_;
  bool visible_ = false;
  std::weak_ptr<View> firstResponder_;
  KeyboardState keyboard_;
  int keyboardHolds_ = 0;
  bool keyboardUpdateWaiting_ = false;
  ViewRef keyboardHost_;
  std::shared_ptr<KeyboardView> keys_;
  std::vector<std::weak_ptr<View>> presented_;
  std::vector<std::weak_ptr<View>> overlays_;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  bool layoutScheduled_ = false;
};
using WindowRef = std::shared_ptr<Window>;

}  // namespace fm::ui
