#include "core/widgets/view_convert.h"

#include "platform/render/renderer.h"
#include "platform/ui/screen.h"

namespace tk {

double screenScale() {
  double scale = fm::ui::Screen::main().scale();
  return scale > 0 ? scale : 1.0;
}

fm::ui::ImageRef imageFromView(fm::ui::View& view) {
  double scale = screenScale();
  return fm::render::imageFromView(view, scale > 1 ? scale : 1.0);
}

}  // namespace tk
