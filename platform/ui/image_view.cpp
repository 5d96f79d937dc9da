#include "platform/ui/image_view.h"

#include <algorithm>

namespace fm::ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(ImageRef image)
    : View(image ? Rect{0, 0, image->width(), image->height()} : Rect{}), image_(std::move(image)) {
  setUserInteractionEnabled(false);
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

Rect ImageView::imageRect(Size img, Rect b, ContentMode mode) {
  if (img.width <= 0 || img.height <= 0) return b;
  double sx = b.width() / img.width, sy = b.height() / img.height;
  auto centred = [&](double w, double h) {
    return Rect{b.x() + (b.width() - w) / 2, b.y() + (b.height() - h) / 2, w, h};
  };
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return b;
    case ContentMode::ScaleAspectFit: {
      double s = std::min(sx, sy);
      return centred(img.width * s, img.height * s);
    }
    case ContentMode::ScaleAspectFill: {
      double s = std::max(sx, sy);
      return centred(img.width * s, img.height * s);
    }
    case ContentMode::Center:
      return centred(img.width, img.height);
    case ContentMode::Top:
      return {b.x() + (b.width() - img.width) / 2, b.y(), img.width, img.height};
    case ContentMode::Bottom:
      return {b.x() + (b.width() - img.width) / 2, b.maxY() - img.height, img.width, img.height};
    case ContentMode::Left:
      return {b.x(), b.y() + (b.height() - img.height) / 2, img.width, img.height};
    case ContentMode::Right:
      return {b.maxX() - img.width, b.y() + (b.height() - img.height) / 2, img.width, img.height};
    case ContentMode::TopLeft:
      return {b.x(), b.y(), img.width, img.height};
    case ContentMode::TopRight:
      return {b.maxX() - img.width, b.y(), img.width, img.height};
    case ContentMode::BottomLeft:
      return {b.x(), b.maxY() - img.height, img.width, img.height};
    case ContentMode::BottomRight:
      return {b.maxX() - img.width, b.maxY() - img.height, img.width, img.height};
  }
  return b;
}

}  // namespace fm::ui
