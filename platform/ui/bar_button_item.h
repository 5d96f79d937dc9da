#pragma once

// Items of toolbars and navigation bars: a title or an image with a style, a system item
// (done, flexible space...) or a custom view. Pressing an item runs its action. The bar that
// shows an item makes a button for it, so a tap on the bar reaches the item.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/color.h"
#include "platform/ui/image.h"
#include "platform/ui/object.h"
#include "platform/ui/view.h"

namespace fm::ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
  None,
  Done,
  Cancel,
  Edit,
  Save,
  Add,
  FlexibleSpace,
  FixedSpace,
  Search,
  Refresh
};

class BarButtonItem : public InterfaceObject, public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem& sender)>;

  BarButtonItem() = default;
  BarButtonItem(std::string title, BarButtonItemStyle style, Action action = {});
  BarButtonItem(ImageRef image, BarButtonItemStyle style, Action action = {});
  BarButtonItem(BarButtonSystemItem system, Action action = {});
  explicit BarButtonItem(ViewRef customView);

  static std::shared_ptr<BarButtonItem> flexibleSpace() {
    return std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace);
  }

  // The title shown: the set one, or the system item's ("Gata" for done, "Anulează" for
  // cancel... as a phone set to Romanian shows them).
  std::string title() const;
  void setTitle(std::string title) { title_ = std::move(title); }
  ImageRef image() const { return image_; }
  void setImage(ImageRef image) { image_ = std::move(image); }
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle style) { style_ = style; }
  BarButtonSystemItem systemItem() const { return system_; }
  bool isSpace() const {
    return system_ == BarButtonSystemItem::FlexibleSpace || system_ == BarButtonSystemItem::FixedSpace;
  }
  ViewRef customView() const { return customView_; }
  void setCustomView(ViewRef view) { customView_ = std::move(view); }
  double width() const { return width_; }  // fixed spaces and fixed-width items; 0 = natural
  void setWidth(double width) { width_ = width; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  std::optional<Color> tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> tint) { tint_ = tint; }

  void setAction(Action action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  // Runs the action (when enabled); the item stays alive while it runs.
  void press();

 private:
  std::string title_;
  ImageRef image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  BarButtonSystemItem system_ = BarButtonSystemItem::None;
  ViewRef customView_;
  double width_ = 0;
  bool enabled_ = true;
  int tag_ = 0;
  std::optional<Color> tint_;
  Action action_;
};
using BarButtonItemRef = std::shared_ptr<BarButtonItem>;

// The button a bar makes for an item (kind "BarButton"); a tap presses the item.
class BarItemButton;

}  // namespace fm::ui
