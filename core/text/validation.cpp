#include "core/text/validation.h"

#include "platform/foundation/text.h"

namespace tk {

bool isValidEmail(std::string_view text) {
  return fm::text::matchesRegex("[A-Z0-9a-z\\._%+-]+@([A-Za-z0-9-]+\\.)+[A-Za-z]{2,4}", text);
}

bool isLengthyEnough(std::string_view text, int n) {
  return n <= 0 || fm::text::utf16Length(text) >= static_cast<std::size_t>(n);
}

}  // namespace tk
