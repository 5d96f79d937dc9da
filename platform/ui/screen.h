#pragma once

// The phone's main screen and what it tells about the device: 320 x 568 points at scale 2
// unless the host says otherwise; the system version (a decimal number, 7.0 by default, kept
// by fm::phone) and the interface idiom.

#include "platform/ui/geometry.h"

namespace fm::ui {

class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  double scale() const { return scale_; }
  void setSize(Size size) { size_ = size; }
  void setScale(double scale) { scale_ = scale > 0 ? scale : 1; }
  // Back to 320 x 568 at scale 2.
  void reset();

 private:
  Size size_{320, 568};
  double scale_ = 2;
};

enum class UserInterfaceIdiom { Phone, Pad };
UserInterfaceIdiom userInterfaceIdiom();
void setUserInterfaceIdiom(UserInterfaceIdiom idiom);
// The system version (fm::phone::systemVersion()).
double systemVersion();
// The status bar's height (0 when hidden).
double statusBarHeight();

}  // namespace fm::ui
