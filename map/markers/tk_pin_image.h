#pragma once

// The pin image of a place type: by the place finder's row, or by the add-place type index.

#include <string>

#include "platform/ui/image.h"

namespace tk {

class TKPinImage {
 public:
  TKPinImage() = delete;
  // The image "pin_<n>" of a finder row (0 to 17); pin 0 for any other row.
  static fm::ui::ImageRef imageForRow(int row);
  // The image "pin_<n>" of a place type index (0 to 14); pin 0 for any other index.
  static fm::ui::ImageRef imageForIndex(int index);

  // The pin numbers behind the images, and the resource names they give.
  static int pinNumberForRow(int row);
  static int pinNumberForIndex(int index);
  static std::string pinName(int pinNumber);
};

}  // namespace tk
