#pragma once

// An image view: shows an image scaled by its content mode. Made with an image, it takes the
// image's natural size. It may hold subviews like any view.

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace fm::ui {

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(Rect frame);
  // The frame becomes (0, 0, image width, image height); no image gives an empty frame.
  explicit ImageView(ImageRef image);

  std::string kind() const override { return "ImageView"; }
  ImageRef image() const { return image_; }
  void setImage(ImageRef image) { image_ = std::move(image); }
  ImageRef highlightedImage() const { return highlighted_; }
  void setHighlightedImage(ImageRef image) { highlighted_ = std::move(image); }
  bool isHighlighted() const { return isHighlighted_; }
  void setHighlighted(bool on) { isHighlighted_ = on; }
  // The image drawn now.
  ImageRef displayedImage() const { return isHighlighted_ && highlighted_ ? highlighted_ : image_; }
  Size sizeThatFits(Size size) const override;

  // Where the image lands inside `bounds` under a content mode (drawing and tests share it).
  static Rect imageRect(Size image, Rect bounds, ContentMode mode);

 private:
  ImageRef image_;
  ImageRef highlighted_;
  bool isHighlighted_ = false;
};

}  // namespace fm::ui
