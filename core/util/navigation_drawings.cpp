#include "core/util/navigation_drawings.h"

#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/toolbar.h"

namespace tk {

void changeColorTo(fm::Color color) {
  fm::ui::NavigationBarAppearance& bars = fm::ui::NavigationBar::appearance();
  bars.tintColor = color;
  bars.barStyle = fm::ui::BarStyle::Black;
  fm::ui::ToolbarAppearance& toolbars = fm::ui::Toolbar::appearance();
  toolbars.tintColor = color;
  toolbars.barStyle = fm::ui::BarStyle::Black;
}

void changeTitleColorTo(fm::Color color, const std::string& fontName, double fontSize) {
  fm::ui::NavigationBarAppearance& bars = fm::ui::NavigationBar::appearance();
  bars.titleColor = color;
  bars.titleFont = fm::ui::Font::withName(fontName, fontSize);
}

}  // namespace tk
