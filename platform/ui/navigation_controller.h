#pragma once

// A navigation controller: a stack of controllers, the top one shown under a navigation bar.
// The bar shows the top controller's navigation item: its title (or title view), its left
// items (or a back button to the controller below) and its right items.
//
// Layout: the bar is 44 points high under the 20-point status bar (from system 7 on, views
// reach under the status bar). The top controller's view fills the area under an opaque bar,
// or the whole controller when the bar is translucent or hidden. Bars are translucent unless told
// otherwise from system 7 on, opaque before.

#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/color.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/font.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"

namespace fm::ui {

class NavigationItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  ViewRef titleView() const { return titleView_; }
  void setTitleView(ViewRef view);
  std::vector<BarButtonItemRef> leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<BarButtonItemRef> items, bool animated = false);
  BarButtonItemRef leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  void setLeftBarButtonItem(BarButtonItemRef item, bool animated = false);
  std::vector<BarButtonItemRef> rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<BarButtonItemRef> items, bool animated = false);
  BarButtonItemRef rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setRightBarButtonItem(BarButtonItemRef item, bool animated = false);
  BarButtonItemRef backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(BarButtonItemRef item) {
    back_ = std::move(item);
    changed();
  }
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool hides) {
    hidesBack_ = hides;
    changed();
  }

  // Told when anything changes (the bar showing the item listens).
  std::function<void()> on_change;

 private:
  void changed() {
    if (on_change) on_change();
  }
  std::string title_;
  ViewRef titleView_;
  std::vector<BarButtonItemRef> left_, right_;
  BarButtonItemRef back_;
  bool hidesBack_ = false;
};

// App-wide defaults for navigation bars. A bar takes them when it comes into a window, for
// everything that was not set on the bar itself.
struct NavigationBarAppearance {
  std::optional<Color> tintColor;
  std::optional<Color> barTintColor;
  std::optional<BarStyle> barStyle;
  std::optional<bool> translucent;
  std::optional<double> alpha;
  std::optional<Color> titleColor;
  std::optional<Font> titleFont;
};

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  // The back button the bar makes carries a chevron before its title, in this much room.
  static constexpr double kBackIndicatorWidth = 13;
  static NavigationBarAppearance& appearance();

  NavigationBar();
  std::string kind() const override { return "NavigationBar"; }
  // The title shown.
  std::string text() const override;

  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle style);
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> tint);
  Color titleColor() const { return titleColor_; }
  void setTitleColor(Color c);
  Font titleFont() const { return titleFont_; }
  void setTitleFont(Font f);

  // The item shown and the one below it (for the back button); set by the controller.
  void showItems(std::shared_ptr<NavigationItem> top, std::shared_ptr<NavigationItem> back);
  const std::shared_ptr<NavigationItem>& topItem() const { return top_; }
  // The back button shown (nullptr when the top item has left items, hides it, or is the root).
  ViewRef backButton() const { return backButton_; }
  // The title label (when the item has no title view).
  std::shared_ptr<View> titleDisplay() const { return titleDisplay_; }
  // Told when the back button is tapped (the controller pops).
  std::function<void()> on_back;

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;

 protected:
  void didMoveToWindow() override;

 private:
  void rebuild();
  void applyAppearance();
  // What was set on this bar itself (the app-wide appearance does not override it).
  bool ownStyle_ = false, ownTranslucent_ = false, ownBarTint_ = false, ownTitleColor_ = false,
       ownTitleFont_ = false;
  BarStyle style_ = BarStyle::Default;
  bool translucent_ = true;  // set from the system version when made
  std::optional<Color> barTint_;
  Color titleColor_ = Color::black();
  Font titleFont_ = Font::boldSystem(17);
  std::shared_ptr<NavigationItem> top_, back_;
  std::vector<BarButtonItemRef> leftItems_, rightItems_;
  std::vector<ViewRef> leftViews_, rightViews_;
  ViewRef backButton_;
  ViewRef titleDisplay_;
};

class NavigationController : public ViewController {
 public:
  explicit NavigationController(ViewControllerRef root);
  NavigationController();

  std::string kind() const override { return "NavigationController"; }

  const std::vector<ViewControllerRef>& viewControllers() const { return children(); }
  void setViewControllers(std::vector<ViewControllerRef> controllers, bool animated = false);
  ViewControllerRef topViewController() const;
  // The top controller, or what it presents.
  ViewControllerRef visibleViewController() const;

  // Pushing a controller that is already on a stack is refused (console line).
  void pushViewController(ViewControllerRef controller, bool animated);
  // Pops the top controller and answers it; at the root nothing happens and nothing is
  // answered.
  ViewControllerRef popViewController(bool animated);
  std::vector<ViewControllerRef> popToRootViewController(bool animated);
  std::vector<ViewControllerRef> popToViewController(const ViewControllerRef& controller, bool animated);

  NavigationBar& navigationBar() { return *bar_; }
  const std::shared_ptr<NavigationBar>& navigationBarView() const { return bar_; }
  bool isNavigationBarHidden() const { return bar_->isHidden(); }
  void setNavigationBarHidden(bool hidden, bool animated = false);

  // Whether a push or pop is animating (its did-appear calls are still to come).
  bool isTransitioning() const { return transitionGeneration_ != 0 && pendingFinish_ != nullptr; }
  // Finishes a running animated push or pop at once (a new one waits for nothing).
  void finishTransition();

  // The area the top controller's view gets (the controller's own coordinates).
  Rect contentFrame() const;

  void loadView() override;
  std::vector<ViewControllerRef> visibleChildren() const override;
  ViewControllerRef primaryChild() const override { return topViewController(); }
  // The tab item is the first screen's, unless the navigation was given one of its own.
  std::shared_ptr<TabBarItem> tabBarItem() override;
  void layoutChildren() override;

 private:
  void transition(ViewControllerRef from, ViewControllerRef to, bool animated,
                  std::vector<ViewControllerRef> removed);
  void updateBar();

  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<std::function<void()>> pendingFinish_;
  int transitionGeneration_ = 0;
};

}  // namespace fm::ui
