#include "core/data/base64.h"

#include "platform/foundation/crypto.h"

namespace tk {

std::string base64(const fm::Bytes& data) { return fm::crypto::base64Encode(data); }

}  // namespace tk
