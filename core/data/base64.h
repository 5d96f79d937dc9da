#pragma once

// Base64 text of data (the standard alphabet, "=" padding, no line breaks), for uploads.

#include <string>

#include "platform/foundation/value.h"

namespace tk {

std::string base64(const fm::Bytes& data);

}  // namespace tk
