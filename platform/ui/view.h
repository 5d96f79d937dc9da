#pragma once

// The view: a rectangle in its superview with subviews drawn in the order they were added
// (the last on top). Frames are in the superview's coordinates; bounds are the view's own
// (a scroll view's bounds origin is its content offset).
//
// Ownership: a view owns its subviews; the superview back reference is a plain non-owning
// pointer (a subview never outlives its link: removal and the superview's destruction clear
// it), so subviews may be added while a view is still being constructed.
//
// Every view may become first responder if its kind allows (text inputs); the window tracks
// which view is first responder and shows the keyboard for it.
//
// Views, controllers and everything in this layer live on the main queue; only images, string
// tables and the interface registry may be read from other queues.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/color.h"
#include "platform/foundation/value.h"
#include "platform/ui/geometry.h"
#include "platform/ui/layer.h"
#include "platform/ui/object.h"

namespace fm::ui {

class View;
class Window;
class GestureRecognizer;
class ViewController;
using ViewRef = std::shared_ptr<View>;

// Which margins and sizes follow the superview when its size changes.
namespace autoresizing {
constexpr int None = 0;
constexpr int FlexibleLeftMargin = 1;
constexpr int FlexibleWidth = 2;
constexpr int FlexibleRightMargin = 4;
constexpr int FlexibleTopMargin = 8;
constexpr int FlexibleHeight = 16;
constexpr int FlexibleBottomMargin = 32;
}  // namespace autoresizing

enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// The properties block animations move (see animation.h).
enum class AnimatedProperty { Frame, Bounds, Alpha, BackgroundColor };

namespace detail {
struct AnimationGroup;
}

class View : public InterfaceObject, public std::enable_shared_from_this<View> {
 public:
  View();
  explicit View(Rect frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // A short name of what the view is, for screen dumps ("View", "Label", "Button", ...).
  virtual std::string kind() const { return "View"; }
  // The text the view shows (a label's text, a button's current title...), "" for none.
  virtual std::string text() const { return {}; }
  // What the view draws that is not a view of its own (a map's markers), one line each, for
  // screen dumps.
  virtual std::vector<std::string> drawnItems() const { return {}; }

  // Geometry.
  Rect frame() const { return frame_; }
  void setFrame(Rect frame);
  Rect bounds() const { return bounds_; }
  void setBounds(Rect bounds);
  Point center() const { return frame_.center(); }
  void setCenter(Point center);
  // Shorthands for the moves the application makes most.
  void setOrigin(Point origin) { setFrame({origin, frame_.size}); }
  void setSize(Size size) { setFrame({frame_.origin, size}); }

  // Hierarchy.
  View* superview() const { return superview_; }
  const std::vector<ViewRef>& subviews() const { return subviews_; }
  void addSubview(ViewRef view);
  void insertSubview(ViewRef view, std::size_t index);
  void insertSubviewBelow(ViewRef view, const View* sibling);
  void insertSubviewAbove(ViewRef view, const View* sibling);
  void removeFromSuperview();
  void removeAllSubviews();
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  bool isDescendantOf(const View* ancestor) const;  // true for the view itself
  // The window the view is in, or nullptr.
  virtual Window* window() const;
  // The controller whose root view this is, or nullptr (set by the controller).
  ViewController* viewController() const { return controller_; }

  // Tags.
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // This view or the first descendant (depth first, in subview order) carrying `tag`.
  ViewRef viewWithTag(int tag);

  // Appearance.
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color color);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  bool clipsToBounds() const { return clipsToBounds_; }
  void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  std::optional<Color> tintColor() const;  // own tint, else the nearest ancestor's
  std::optional<Color> ownTintColor() const { return tint_; }
  void setTintColor(std::optional<Color> tint) { tint_ = tint; }
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }

  // Interaction.
  bool isUserInteractionEnabled() const { return userInteraction_; }
  void setUserInteractionEnabled(bool enabled) { userInteraction_ = enabled; }
  int autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(int mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // Whether the view is shown: not hidden, alpha above 0.01, and the same for every ancestor.
  bool isVisibleInTree() const;
  // The deepest visible, interaction-enabled view at a point in this view's coordinates, or
  // nullptr. A view that clips (or that nothing outside its bounds belongs to) answers only
  // inside its bounds.
  virtual ViewRef hitTest(Point point);
  virtual bool pointInside(Point point) const;
  // A person's tap at `point` (this view's coordinates). Answers whether the view handled it;
  // the window offers an unhandled tap to the superviews in turn (Window::tapAt, which also
  // runs tap recognisers). The base handles nothing.
  virtual bool handleTap(Point point) { return false; }

  // Coordinates. `other` nullptr means the window (the root of the hierarchy).
  Point convertPoint(Point point, const View* to) const;
  Point convertPointFrom(Point point, const View* from) const;
  Rect convertRect(Rect rect, const View* to) const;
  Rect convertRectFrom(Rect rect, const View* from) const;
  // The view's frame in window coordinates (the root's coordinates when not in a window).
  Rect frameInWindow() const { return convertRect(bounds_, nullptr); }

  // Layout.
  virtual Size sizeThatFits(Size size) const { return frame_.size; }
  void sizeToFit();
  virtual void layoutSubviews() {}
  void setNeedsLayout();
  // Runs layoutSubviews on this view and its descendants that asked for it.
  void layoutIfNeeded();
  bool needsLayout() const { return needsLayout_; }

  // First responder and the keyboard.
  virtual bool canBecomeFirstResponder() const { return false; }
  // Becomes first responder of its window (the previous one resigns first). False when the
  // view cannot, is not in a window, or its delegate declined. Composite inputs (a search bar)
  // hand the role to the field inside them.
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  virtual bool isFirstResponder() const;
  // Tells the keyboard that this first responder's input view or accessory view changed.
  void reloadInputViews();
  // Makes the first responder among this view and its descendants resign. True when none is
  // left (or there was none).
  bool endEditing(bool force = true);
  // What rides with the keyboard while this view is first responder: a view in place of the
  // keyboard and a view above it. Text inputs set them; others have none.
  virtual ViewRef inputView() const { return nullptr; }
  virtual ViewRef inputAccessoryView() const { return nullptr; }

  // Values other code attaches to a view (an image view's loading address...). Thread-safe.
  void setAssociatedValue(const std::string& key, Value value);
  Value associatedValue(const std::string& key) const;

  // Where block animations have the view right now on the run loop's clock (the plain
  // properties hold where they are going).
  Rect presentationFrame() const;
  Rect presentationBounds() const;
  double presentationAlpha() const;
  Color presentationBackgroundColor() const;
  bool isAnimating(AnimatedProperty property) const;
  // Stops every animation on this view: their completions report not finished.
  void cancelAnimations();

 protected:
  // Hooks for subclasses.
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  virtual void boundsSizeChanged(Size oldSize) {}
  virtual void boundsOriginChanged() {}
  // A text input's reaction to gaining or losing first responder; return false to refuse.
  virtual bool shouldBecomeFirstResponder() { return true; }
  virtual void didBecomeFirstResponder() {}
  virtual bool shouldResignFirstResponder() { return true; }
  virtual void didResignFirstResponder() {}
  // Puts the subviews in a new order (a permutation of the current ones; others are ignored).
  void reorderSubviews(const std::vector<ViewRef>& order);

 private:
  friend class Window;
  friend class ViewController;
  friend struct detail::AnimationGroup;
  friend class AnimationEngine;

  void attachTo(View* parent);
  void notifyMovedToWindow(Window* oldWindow);
  void resizeSubviews(Size oldSize);
  void markSubtreeNeedsLayout();
  void setFrameValue(Rect frame);
  void setBoundsValue(Rect bounds);

  struct Running {
    std::shared_ptr<detail::AnimationGroup> group;
    Rect fromRect, toRect;
    double fromAlpha = 1, toAlpha = 1;
    Color fromColor, toColor;
  };
  Running* running(AnimatedProperty p);
  const Running* running(AnimatedProperty p) const;
  void interrupt(AnimatedProperty p);

  Rect frame_;
  Rect bounds_;
  View* superview_ = nullptr;
  std::vector<ViewRef> subviews_;
  ViewController* controller_ = nullptr;
  int tag_ = 0;
  Color backgroundColor_ = Color::clear();
  bool hidden_ = false;
  double alpha_ = 1;
  bool opaque_ = true;
  bool clipsToBounds_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::optional<Color> tint_;
  Layer layer_;
  bool userInteraction_ = true;
  int autoresizingMask_ = autoresizing::None;
  bool autoresizesSubviews_ = true;
  bool needsLayout_ = true;
  bool subtreeNeedsLayout_ = true;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
  std::map<AnimatedProperty, Running> running_;
  mutable std::mutex associatedMutex_;
  std::map<std::string, Value> associated_;
};

// Searches the tree under `root` (root included) depth first, in subview order.
ViewRef findView(const ViewRef& root, const std::function<bool(const View&)>& match);
// Every view under `root` that matches, in drawing order.
std::vector<ViewRef> findViews(const ViewRef& root, const std::function<bool(const View&)>& match);

}  // namespace fm::ui
