#pragma once

// Views rendered into images (the finders' flat search-bar background), and the screen's scale
// that such images are made at.

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace tk {

// The main screen's scale, or 1.0 when the screen has none.
double screenScale();

// The view and its subviews drawn into a new image of the view's size, at screenScale() when
// that is above 1, else at scale 1.
fm::ui::ImageRef imageFromView(fm::ui::View& view);

}  // namespace tk
