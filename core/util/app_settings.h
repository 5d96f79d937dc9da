#pragma once

#include <optional>
#include <string>

namespace tk {

class TKAppSettings {
 public:
  TKAppSettings() = delete;
  // The interface's font names by key: 0 the bold font, 1 the regular one; nothing for any other.
  static std::optional<std::string> valueForSettingsKey(int key);
};

}  // namespace tk
