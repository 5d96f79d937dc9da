#pragma once

// A tab bar controller: one child per tab, the selected one shown above a 49-point tab bar.
// Switching tabs sends the appearance calls (the old tab disappears, the new one appears).

#include <functional>
#include <optional>
#include <vector>

#include "platform/foundation/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"

namespace fm::ui {

// App-wide title colours and font of tab items, per state.
struct TabBarItemAppearance {
  std::optional<Color> normalTitleColor;
  std::optional<Color> selectedTitleColor;
  std::optional<Font> titleFont;
};

class TabBarItem : public InterfaceObject {
 public:
  static TabBarItemAppearance& appearance();

  TabBarItem() = default;
  TabBarItem(std::string title, ImageRef image, int tag = 0)
      : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    changed();
  }
  ImageRef image() const { return image_; }
  void setImage(ImageRef image) {
    image_ = std::move(image);
    changed();
  }
  ImageRef selectedImage() const { return selectedImage_; }
  void setSelectedImage(ImageRef image) {
    selectedImage_ = std::move(image);
    changed();
  }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
  }
  const std::string& badgeValue() const { return badge_; }
  void setBadgeValue(std::string badge) {
    badge_ = std::move(badge);
    changed();
  }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  std::function<void()> on_change;

 private:
  void changed() {
    if (on_change) on_change();
  }
  std::string title_;
  ImageRef image_, selectedImage_;
  bool enabled_ = true;
  std::string badge_;
  int tag_ = 0;
};

// The view of one tab in the bar (kind "TabBarButton"); a tap selects the tab if enabled.
class TabBarButton : public Control {
 public:
  TabBarButton(std::shared_ptr<TabBarItem> item, int index);
  std::string kind() const override { return "TabBarButton"; }
  std::string text() const override { return item_->title(); }
  const std::shared_ptr<TabBarItem>& item() const { return item_; }
  int index() const { return index_; }
  bool handleTap(Point point) override;
  std::function<void(int)> on_select;

 private:
  std::shared_ptr<TabBarItem> item_;
  int index_;
};

class TabBar : public View {
 public:
  static constexpr double kHeight = 49;

  TabBar();
  std::string kind() const override { return "TabBar"; }

  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle style) { style_ = style; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> tint) { barTint_ = tint; }
  std::optional<Color> selectedImageTintColor() const { return selectedTint_; }
  void setSelectedImageTintColor(std::optional<Color> tint) { selectedTint_ = tint; }

  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  // The title colour of an item in a state (the app-wide appearance, else the defaults).
  Color titleColor(bool selected) const;
  std::function<void(int)> on_select;

  void layoutSubviews() override;

 private:
  void rebuild();
  BarStyle style_ = BarStyle::Default;
  bool translucent_ = true;  // set from the system version when made
  std::optional<Color> barTint_, selectedTint_;
  std::vector<std::shared_ptr<TabBarItem>> items_;
  int selected_ = -1;
};

class TabBarController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelect(TabBarController&, const ViewControllerRef&) { return true; }
  virtual void didSelect(TabBarController&, const ViewControllerRef&) {}
};

class TabBarController : public ViewController {
 public:
  TabBarController();
  std::string kind() const override { return "TabBarController"; }

  const std::vector<ViewControllerRef>& viewControllers() const { return children(); }
  void setViewControllers(std::vector<ViewControllerRef> controllers);
  int selectedIndex() const { return selected_; }
  // Selecting from code: an index out of range changes nothing (and says so on the console).
  void setSelectedIndex(int index);
  ViewControllerRef selectedViewController() const;
  void setSelectedViewController(const ViewControllerRef& controller);
  // A person's tap on a tab: only enabled items, the delegate may decline, then it is told.
  void userSelectedTab(int index);

  TabBar& tabBar() { return *bar_; }
  const std::shared_ptr<TabBar>& tabBarView() const { return bar_; }

  std::weak_ptr<TabBarControllerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

  // The area the selected controller's view gets: above an opaque visible bar, else all.
  Rect contentFrame() const;

  void loadView() override;
  std::vector<ViewControllerRef> visibleChildren() const override;
  ViewControllerRef primaryChild() const override { return selectedViewController(); }
  void layoutChildren() override;

 private:
  void show(int index, bool transition);
  std::shared_ptr<TabBar> bar_;
  int selected_ = -1;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace fm::ui
