#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace fm::crypto {

// Lower-case hexadecimal MD5 of the bytes (OpenSSL EVP).
std::string md5Hex(std::string_view bytes);
// Base64 (RFC 4648, standard alphabet, with padding, no line breaks).
std::string base64Encode(const Bytes& bytes);
std::string base64Encode(std::string_view bytes);
// Nothing when the text is not valid Base64.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace fm::crypto
