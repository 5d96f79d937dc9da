#pragma once

#include <string_view>

#include "core/util/hex_color.h"

namespace tk {

// Class-level helpers of the drawers. The colour parser is the same one the other screens use.
class KWCustomOperations {
 public:
  KWCustomOperations() = delete;
  static fm::Color colorWithHexString(std::string_view text) { return tk::colorWithHexString(text); }
};

}  // namespace tk
