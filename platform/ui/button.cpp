#include "platform/ui/button.h"

#include <algorithm>

#include "platform/ui/colors.h"

namespace fm::ui {

Button::Button(ButtonType type) : Button(Rect{}, type) {}

Button::Button(Rect frame, ButtonType type)
    : Control(frame), type_(type), titleLabel_(std::make_shared<Label>()) {
  titleLabel_->setFont(Font::system(type == ButtonType::System ? 15 : 15));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleColors_[control_state::Normal] = type == ButtonType::Custom ? colors::white() : colors::defaultTint();
}

template <class T>
std::optional<T> Button::lookup(const std::map<int, T>& m, int state) {
  auto it = m.find(state);
  if (it != m.end()) return it->second;
  // Fall back through the single flags (selected before highlighted before disabled) to normal.
  for (int flag : {control_state::Selected, control_state::Highlighted, control_state::Disabled}) {
    if (state & flag) {
      auto f = m.find(flag);
      if (f != m.end()) return f->second;
    }
  }
  auto n = m.find(control_state::Normal);
  if (n != m.end()) return n->second;
  return std::nullopt;
}

void Button::setTitle(std::string title, int state) {
  titles_[state] = std::move(title);
  titleLabel_->setText(currentTitle());
}
std::string Button::title(int state) const { return lookup(titles_, state).value_or(std::string()); }

void Button::setTitleColor(Color color, int state) { titleColors_[state] = color; }
Color Button::titleColor(int state) const {
  Color c = lookup(titleColors_, state).value_or(colors::white());
  if ((state & control_state::Disabled) && !titleColors_.count(control_state::Disabled)) c.a *= 0.5;
  return c;
}

void Button::setImage(ImageRef image, int state) { images_[state] = std::move(image); }
ImageRef Button::image(int state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImage(ImageRef image, int state) { backgrounds_[state] = std::move(image); }
ImageRef Button::backgroundImage(int state) const { return lookup(backgrounds_, state).value_or(nullptr); }

// Where image and title, `total` points wide together, start within the content rectangle.
double Button::contentStartX(Rect content, double total) const {
  switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
      return content.x();
    case ContentHorizontalAlignment::Right:
      return content.maxX() - total;
    case ContentHorizontalAlignment::Fill:
    case ContentHorizontalAlignment::Center:
      break;
  }
  return content.x() + (content.width() - total) / 2;
}

Rect Button::imageRect() const {
  Rect content = bounds().inset(contentInsets_);
  ImageRef img = currentImage();
  if (!img) return {content.x(), content.midY(), 0, 0};
  Size t = titleRect().size;
  double w = std::min(img->width(), content.width()), h = std::min(img->height(), content.height());
  double total = w + t.width;
  double x = contentStartX(content, total);
  Rect r{x, content.y() + (content.height() - h) / 2, w, h};
  return r.inset(imageInsets_);
}

Rect Button::titleRect() const {
  Rect content = bounds().inset(contentInsets_);
  std::string t = currentTitle();
  if (t.empty()) return {content.midX(), content.midY(), 0, 0};
  ImageRef img = currentImage();
  double imgW = img ? std::min(img->width(), content.width()) : 0;
  Size s = measureText(t, titleLabel_->font(), 0, LineBreakMode::Clip);
  double w = std::min(s.width, std::max(0.0, content.width() - imgW));
  double total = imgW + w;
  double x = contentStartX(content, total);
  Rect r{x + imgW, content.y() + (content.height() - s.height) / 2, w, s.height};
  return r.inset(titleInsets_);
}

Size Button::sizeThatFits(Size) const {
  Size s{0, 0};
  if (auto img = currentImage()) s = img->size();
  if (auto bg = currentBackgroundImage()) {
    s.width = std::max(s.width, bg->width());
    s.height = std::max(s.height, bg->height());
  }
  std::string t = currentTitle();
  if (!t.empty()) {
    Size ts = measureText(t, titleLabel_->font(), 0, LineBreakMode::Clip);
    s.width += ts.width;
    s.height = std::max(s.height, ts.height);
  }
  s.width += contentInsets_.left + contentInsets_.right;
  s.height += contentInsets_.top + contentInsets_.bottom;
  return s;
}

}  // namespace fm::ui
