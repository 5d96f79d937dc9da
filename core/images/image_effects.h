#pragma once

// Scaling and small effects on images. New images are made at the main screen's scale, so they
// stay sharp on the phone's screen.

#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace tk {

// The image stretched into `size` points, not opaque, at the screen's scale (1 on a screen
// without a scale).
fm::ui::ImageRef scaleToSize(const fm::ui::Image& image, fm::ui::Size size);
// The image scaled, keeping its proportions, so that its longer side (the height for a square)
// fills the box's side of the same direction. A smaller image is enlarged.
fm::ui::ImageRef scaleToMaxSize(const fm::ui::Image& image, fm::ui::Size box);
// The size scaleToMaxSize gives an image of `image` points in `box`.
fm::ui::Size sizeScaledToMax(fm::ui::Size image, fm::ui::Size box);

// The image clipped to the oval of its own bounds, with a white ring of width 2.5 points inside
// the clip's edge, at the screen's scale.
fm::ui::ImageRef roundedImage(const fm::ui::Image& image);

// An opaque image `height` points high, at the screen's scale, whose width is that height times
// the ratio of the image's shorter side to its longer side.
fm::ui::ImageRef scaledToSize(const fm::ui::Image& image, fm::ui::Size size);

// The image's PNG bytes as Base64, in lines of 64 characters separated by "\r\n"; empty when the
// image cannot be encoded.
std::string encodeToBase64String(const fm::ui::Image& image);

}  // namespace tk
