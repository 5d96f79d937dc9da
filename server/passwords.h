#pragma once

// Passwords are kept only as salted PBKDF2-SHA256 digests: "pbkdf2-sha256$<iterations>$<salt
// hex>$<digest hex>". The seed generator writes the same format.

#include <string>
#include <string_view>

namespace fishmap::server {

std::string hashPassword(std::string_view password, int iterations);
// Whether the password matches a stored digest; a malformed digest never matches.
bool verifyPassword(std::string_view password, std::string_view stored);
// Equal-time comparison for secrets (tokens, digests).
bool constantTimeEquals(std::string_view a, std::string_view b);
// A random token of `bytes` random bytes as lower-case hexadecimal.
std::string randomToken(int bytes);
// SHA-256 of a text as lower-case hexadecimal (confirmation tokens are stored this way).
std::string sha256Hex(std::string_view text);

}  // namespace fishmap::server
