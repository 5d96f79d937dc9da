#pragma once

// Colours from six hexadecimal digits, as the screens and the drawers write them ("076066").

#include <string_view>

#include "platform/foundation/color.h"

namespace tk {

// Surrounding white space is ignored, case does not matter, and a leading "0X" is dropped. Any
// text that is not then exactly six hexadecimal digits gives gray (a "#" prefix included).
fm::Color colorWithHexString(std::string_view text);

// Left from the colour helpers' first days: does nothing.
inline void test() {}

// The gray that stands for a colour text that could not be read.
inline constexpr fm::Color kUnreadableHexColor{0.5, 0.5, 0.5, 1};

}  // namespace tk
