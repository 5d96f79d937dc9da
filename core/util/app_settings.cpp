#include "core/util/app_settings.h"

namespace tk {

std::optional<std::string> TKAppSettings::valueForSettingsKey(int key) {
  switch (key) {
    case 0:
      return "Arial-BoldMT";
    case 1:
      return "Arial";
    default:
      return std::nullopt;
  }
}

}  // namespace tk
