#include "core/text/md5.h"

#include "platform/foundation/crypto.h"

namespace tk {

std::string md5(std::string_view text) { return fm::crypto::md5Hex(text); }

}  // namespace tk
