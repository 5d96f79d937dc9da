#pragma once

// A view controller: owns a root view, loaded on first use (loadView, then viewDidLoad), and
// hears the appearance calls in the platform's order whenever its view comes on or goes off
// the screen: for a push, a pop, a tab switch, a modal presentation and its dismissal the
// controller going away hears viewWillDisappear, the one coming hears viewWillAppear, then
// (after the transition, on the run loop's clock when animated) viewDidDisappear and
// viewDidAppear. Containers (navigation, tab bar, drawer) pass the calls on to the children
// they show.
//
// Modal presentation always covers the whole window, whoever asks: the presentation is made by
// the top of the window's hierarchy (the root, or the controller it already presents). A
// dismissal asked by a presented controller, or by any controller inside it, removes that
// presentation and everything above it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "platform/ui/object.h"
#include "platform/ui/view.h"

namespace fm::ui {

class NavigationController;
class TabBarController;
class NavigationItem;
class TabBarItem;
class ViewController;
using ViewControllerRef = std::shared_ptr<ViewController>;

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
inline bool isPortrait(InterfaceOrientation o) {
  return o == InterfaceOrientation::Portrait || o == InterfaceOrientation::PortraitUpsideDown;
}
inline bool isLandscape(InterfaceOrientation o) { return !isPortrait(o); }

// Masks of supported orientations.
namespace orientations {
constexpr int Portrait = 1;
constexpr int PortraitUpsideDown = 2;
constexpr int LandscapeLeft = 4;
constexpr int LandscapeRight = 8;
constexpr int Landscape = LandscapeLeft | LandscapeRight;
constexpr int AllButUpsideDown = Portrait | Landscape;
constexpr int All = Portrait | PortraitUpsideDown | Landscape;
constexpr int maskOf(InterfaceOrientation o) { return 1 << static_cast<int>(o); }
}  // namespace orientations

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

// How long the platform's own animated transitions take on the clock.
constexpr double kPushDuration = 0.35;
constexpr double kModalDuration = 0.4;

class ViewController : public InterfaceObject, public std::enable_shared_from_this<ViewController> {
 public:
  ViewController();
  // A controller whose view comes from the interface resource `nibName` (see
  // interface_resources.h); an empty name or a name with no resource gives a plain view.
  explicit ViewController(std::string nibName);
  ~ViewController() override;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  // A short name for dumps and messages ("ViewController", "NavigationController", ...).
  virtual std::string kind() const { return "ViewController"; }

  // The view, loaded on first use.
  ViewRef view();
  ViewRef viewIfLoaded() const { return view_; }
  bool isViewLoaded() const { return view_ != nullptr; }
  // Replaces the root view (also allowed after loading: the new view takes the old one's
  // place in its superview, frame included).
  void setView(ViewRef view);
  const std::string& nibName() const { return nibName_; }

  // Life cycle, for subclasses. loadView must set a view; the default loads the interface
  // resource named nibName with this controller as owner, else makes a plain view of the
  // screen's bounds.
  virtual void loadView();
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool animated) {}
  virtual void viewDidAppear(bool animated) {}
  virtual void viewWillDisappear(bool animated) {}
  virtual void viewDidDisappear(bool animated) {}
  // After a container has set the view's frame.
  virtual void viewDidLayoutSubviews() {}

  AppearanceState appearanceState() const { return appearance_; }
  // Appearing or appeared: the view is (coming) on screen.
  bool isOnScreen() const {
    return appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared;
  }

  // Title: setting it also titles the navigation item and the tab bar item.
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  NavigationItem& navigationItem();
  const std::shared_ptr<NavigationItem>& navigationItemRef() const { return navigationItem_; }
  virtual std::shared_ptr<TabBarItem> tabBarItem();
  void setTabBarItem(std::shared_ptr<TabBarItem> item);

  // Containment.
  ViewControllerRef parent() const;
  const std::vector<ViewControllerRef>& children() const { return children_; }
  void addChild(ViewControllerRef child);
  void removeFromParent();
  // The nearest navigation / tab bar controller among the ancestors (this one excluded).
  std::shared_ptr<NavigationController> navigationController() const;
  std::shared_ptr<TabBarController> tabBarController() const;

  // Modal presentation.
  void present(ViewControllerRef controller, bool animated, std::function<void()> completion = {});
  void dismiss(bool animated, std::function<void()> completion = {});
  ViewControllerRef presentedViewController() const { return presented_; }
  ViewControllerRef presentingViewController() const;
  // Whether a presentation or dismissal of this controller is still animating.
  bool isTransitioning() const { return transitioning_; }

  // Orientation.
  virtual int supportedInterfaceOrientations() const { return orientations::Portrait; }
  virtual bool shouldAutorotate() const { return true; }
  virtual void willRotateToInterfaceOrientation(InterfaceOrientation to, double duration) {}
  // Called inside the rotation's animation block: frame changes made here animate with it.
  virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation to, double duration) {}
  virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) {}
  InterfaceOrientation interfaceOrientation() const;

  // Appearance transitions: containers call them on the children they show or hide. Calls
  // that would repeat the state (appear twice in a row) are ignored.
  void beginAppearanceTransition(bool appearing, bool animated);
  void endAppearanceTransition();
  // The children on screen while this controller is (containers override).
  virtual std::vector<ViewControllerRef> visibleChildren() const { return {}; }
  // The child that stands for this container (a navigation controller's top, a tab bar
  // controller's selected tab, a drawer's centre): it decides rotation.
  virtual ViewControllerRef primaryChild() const { return nullptr; }
  // Containers place their children's views here; the default does nothing.
  virtual void layoutChildren() {}
  // The controller that shows on top: this one's presentations followed to the last.
  ViewControllerRef topPresented();
  // The controller that decides rotation and takes presentations for the whole window.
  ViewController* rootAncestor();

 protected:
  // Called when the view has just been made (before viewDidLoad).
  virtual void viewWasLoaded() {}
  // For containers: takes a child off the list while it still answers its parent (a popped
  // controller knows its navigation controller until it has disappeared), and lets it go.
  void removeChildKeepingParent(const ViewControllerRef& child);
  static void releaseParent(ViewController& child, const ViewController* parent);
  bool hasOwnTabBarItem() const { return ownTabBarItem_; }

 private:
  friend class Window;
  void presentNow(ViewControllerRef controller, bool animated, std::function<void()> completion);
  void dismissPresented(bool animated, std::function<void()> completion);
  void setParent(ViewController* parent) { parent_ = parent; }
  void attachView(const ViewRef& view);

  std::string nibName_;
  ViewRef view_;
  bool loading_ = false;
  std::string title_;
  std::shared_ptr<NavigationItem> navigationItem_;
  std::shared_ptr<TabBarItem> tabBarItem_;
  ViewController* parent_ = nullptr;
  std::vector<ViewControllerRef> children_;
  ViewControllerRef presented_;
  std::weak_ptr<ViewController> presenting_;
  std::weak_ptr<ViewController> requester_;  // the controller that asked for this presentation
  bool ownTabBarItem_ = false;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool appearanceAnimated_ = false;
  bool transitioning_ = false;
};

}  // namespace fm::ui
