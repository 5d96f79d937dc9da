#pragma once

// A button: a title, an image and a background image per control state, and target-actions
// (a tap is a touch-up-inside). What a state lacks falls back to the normal state's.

#include <map>
#include <optional>

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace fm::ui {

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom);
  explicit Button(Rect frame, ButtonType type = ButtonType::Custom);

  std::string kind() const override { return "Button"; }
  std::string text() const override { return currentTitle(); }
  ButtonType buttonType() const { return type_; }

  void setTitle(std::string title, int state = control_state::Normal);
  std::string title(int state = control_state::Normal) const;
  void setTitleColor(Color color, int state = control_state::Normal);
  Color titleColor(int state = control_state::Normal) const;
  void setImage(ImageRef image, int state = control_state::Normal);
  ImageRef image(int state = control_state::Normal) const;
  void setBackgroundImage(ImageRef image, int state = control_state::Normal);
  ImageRef backgroundImage(int state = control_state::Normal) const;

  // What shows in the current state.
  std::string currentTitle() const { return title(state()); }
  Color currentTitleColor() const { return titleColor(state()); }
  ImageRef currentImage() const { return image(state()); }
  ImageRef currentBackgroundImage() const { return backgroundImage(state()); }

  // The label that draws the title (font, alignment are set on it).
  Label& titleLabel() { return *titleLabel_; }
  const Label& titleLabel() const { return *titleLabel_; }
  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets insets) { contentInsets_ = insets; }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets insets) { imageInsets_ = insets; }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets insets) { titleInsets_ = insets; }
  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool on) { adjustsImage_ = on; }

  // Where the image and the title are drawn inside the bounds: the image left of the title,
  // the pair centred (or aligned by contentHorizontalAlignment).
  Rect imageRect() const;
  Rect titleRect() const;

  Size sizeThatFits(Size size) const override;

 private:
  double contentStartX(Rect content, double total) const;
  template <class T>
  static std::optional<T> lookup(const std::map<int, T>& m, int state);

  ButtonType type_;
  std::map<int, std::string> titles_;
  std::map<int, Color> titleColors_;
  std::map<int, ImageRef> images_;
  std::map<int, ImageRef> backgrounds_;
  std::shared_ptr<Label> titleLabel_;
  EdgeInsets contentInsets_, imageInsets_, titleInsets_;
  bool adjustsImage_ = true;
};

}  // namespace fm::ui
