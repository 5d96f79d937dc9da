#pragma once

// The platform's named colours (fm::Color holds red, green, blue and alpha from 0 to 1).

#include "platform/foundation/color.h"

namespace fm::ui::colors {

constexpr Color white() { return Color::white(); }
constexpr Color black() { return Color::black(); }
constexpr Color clear() { return Color::clear(); }
constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
constexpr Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
constexpr Color red() { return {1, 0, 0, 1}; }
constexpr Color green() { return {0, 1, 0, 1}; }
constexpr Color blue() { return {0, 0, 1, 1}; }
constexpr Color whiteAlpha(double white, double alpha) { return {white, white, white, alpha}; }
constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
// The tint the platform gives controls and bar items when nothing else is set.
constexpr Color defaultTint() { return {0, 122 / 255.0, 1, 1}; }

}  // namespace fm::ui::colors
