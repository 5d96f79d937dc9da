#pragma once

// A toolbar: items laid out left to right; flexible spaces share what is left over. Each item
// is shown by a button subview (kind "BarButton") or its custom view.

#include <vector>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/control.h"

namespace fm::ui {

enum class BarStyle { Default, Black, BlackTranslucent };

// The button a bar shows for one item.
class BarItemButton : public Control {
 public:
  explicit BarItemButton(BarButtonItemRef item);
  std::string kind() const override { return "BarButton"; }
  std::string text() const override { return item_->title(); }
  const BarButtonItemRef& item() const { return item_; }
  bool handleTap(Point point) override;
  Size sizeThatFits(Size size) const override;

 private:
  BarButtonItemRef item_;
};

// App-wide defaults for toolbars. A toolbar takes them when it comes into a window, for what was
// not set on the toolbar itself.
struct ToolbarAppearance {
  std::optional<Color> tintColor;
  std::optional<BarStyle> barStyle;
};

class Toolbar : public View {
 public:
  static constexpr double kHeight = 44;
  static ToolbarAppearance& appearance();

  Toolbar();
  explicit Toolbar(Rect frame);

  std::string kind() const override { return "Toolbar"; }
  const std::vector<BarButtonItemRef>& items() const { return items_; }
  void setItems(std::vector<BarButtonItemRef> items, bool animated = false);
  BarStyle barStyle() const { return style_; }
  void setBarStyle(BarStyle style) {
    style_ = style;
    ownStyle_ = true;
  }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool on) { translucent_ = on; }
  std::optional<Color> barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> tint) { barTint_ = tint; }

  // The view showing an item (after layout), or nullptr for spaces.
  ViewRef viewForItem(const BarButtonItem* item) const;
  // A toolbar fits to its superview's width (the screen's when it has none) and 44 high.
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 protected:
  void didMoveToWindow() override;

 private:
  void rebuild();
  bool ownStyle_ = false;
  std::vector<BarButtonItemRef> items_;
  std::vector<ViewRef> itemViews_;  // parallel to items_; nullptr for spaces
  BarStyle style_ = BarStyle::Default;
  bool translucent_ = false;
  std::optional<Color> barTint_;
};

// Lays out bar items (shared by toolbars and navigation bars): the frames of `views` (one per
// item, nullptr for spaces) left to right across `width`, 6 points apart, each as wide as it
// fits, flexible spaces dividing the rest.
void layoutBarItems(const std::vector<BarButtonItemRef>& items, const std::vector<ViewRef>& views, Rect area);

}  // namespace fm::ui
