#pragma once

// The look of every navigation bar and toolbar, set at once for the whole application. Bars take
// it as they come into a window.

#include <string>

#include "platform/foundation/color.h"

namespace tk {

// Every navigation bar and toolbar: this tint, in the black bar style.
void changeColorTo(fm::Color color);
// Every navigation bar's title: this colour, in the named font at the size.
void changeTitleColorTo(fm::Color color, const std::string& fontName, double fontSize);

}  // namespace tk
