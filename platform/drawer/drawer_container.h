#pragma once

// The side-drawer container: a centre controller with a drawer on each side, 270 points wide.
// Opening a drawer slides the centre aside (0.2 seconds on the run loop's clock) and shows the
// drawer under it; the centre casts a shadow (radius 10, opacity 0.75). There is no pan
// gesture; a tap on the centre while a drawer is open closes it.
//
// Every change posts kStateNotification from the container with the event number under
// kEventKey: 0 will open, 1 did open, 2 will close, 3 did close (switching from one open drawer
// straight to the other is a close followed by an open). Observers register through the
// notification centre; registering the same observer twice still hears each event once.

#include <functional>
#include <memory>

#include "platform/ui/view_controller.h"

namespace fm::drawer {

// States.
constexpr int kClosed = 0;
constexpr int kLeftOpen = 1;
constexpr int kRightOpen = 2;
// Events.
constexpr int kWillOpen = 0;
constexpr int kDidOpen = 1;
constexpr int kWillClose = 2;
constexpr int kDidClose = 3;

constexpr const char* kStateNotification = "DrawerContainerStateChanged";
constexpr const char* kEventKey = "event";

class DrawerContainer : public ui::ViewController {
 public:
  static constexpr double kDrawerWidth = 270;
  static constexpr double kShadowRadius = 10;
  static constexpr double kShadowOpacity = 0.75;
  static constexpr double kAnimationDuration = 0.2;
  static constexpr double kMaxAnimationDuration = 0.4;

  using Completion = std::function<void()>;

  // Made once from the three panels; a side may be nullptr (that drawer never opens).
  static std::shared_ptr<DrawerContainer> make(ui::ViewControllerRef centre, ui::ViewControllerRef left,
                                               ui::ViewControllerRef right);

  std::string kind() const override { return "DrawerContainer"; }

  ui::ViewControllerRef centre() const { return centre_; }
  ui::ViewControllerRef left() const { return left_; }
  ui::ViewControllerRef right() const { return right_; }
  // A new left drawer, at any time (an open left drawer shows the new one in place).
  void setLeft(ui::ViewControllerRef controller);
  void setRight(ui::ViewControllerRef controller);

  int state() const { return state_; }
  // Moves to a state (kClosed, kLeftOpen, kRightOpen), animated; `completion` runs when the
  // move is over (at once when already there). An unknown state or a side with no drawer
  // changes nothing (the completion still runs).
  void setState(int state, Completion completion = {});
  void toggleLeft(Completion completion = {});
  void toggleRight(Completion completion = {});
  void close(Completion completion = {});
  bool isAnimating() const { return animating_; }

  // The views, for drawing and tests: the centre's container (shadowed, slides) and the view
  // laid over the centre while a drawer is open (it takes the tap that closes).
  ui::ViewRef centreContainer() const { return centreContainer_; }
  ui::ViewRef centreTapCatcher() const { return tapCatcher_; }

  void loadView() override;
  std::vector<ui::ViewControllerRef> visibleChildren() const override;
  // The centre stands for the container: it decides rotation and hears the rotation calls.
  ui::ViewControllerRef primaryChild() const override { return centre_; }
  void layoutChildren() override;

 private:
  struct Key {};

 public:
  explicit DrawerContainer(Key) {}

 private:
  void post(int event);
  void placePanels();
  double centreOffsetFor(int state) const;
  void install(ui::ViewControllerRef& slot, ui::ViewControllerRef controller, bool left);
  void finish(int generation, int target, std::vector<Completion> completions);

  ui::ViewControllerRef centre_, left_, right_;
  int state_ = kClosed;
  bool animating_ = false;
  int generation_ = 0;
  int target_ = kClosed;
  std::vector<Completion> pending_;
  ui::ViewRef centreContainer_;
  ui::ViewRef leftContainer_, rightContainer_;
  ui::ViewRef tapCatcher_;
};

}  // namespace fm::drawer
