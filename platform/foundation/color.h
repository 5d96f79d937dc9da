#pragma once

// A colour as the application sets it: red, green, blue and alpha from 0 to 1.

namespace fm {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  static constexpr Color rgb(int r, int g, int b, double a = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace fm
