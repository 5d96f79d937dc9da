#pragma once

// Strict parsing of an "application/x-www-form-urlencoded" body: every pair is key=value,
// reserved and non-ASCII bytes must be percent-encoded, escapes must be complete, a key appears
// once, and the decoded text is UTF-8. Anything else is refused with a reason, never guessed at.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace fishmap::server {

struct FormBody {
  std::map<std::string, std::string, std::less<>> fields;

  bool has(std::string_view key) const { return fields.find(key) != fields.end(); }
  // The decoded value, or an empty text when the key is missing.
  const std::string& get(std::string_view key) const;
};

struct FormParse {
  std::optional<FormBody> body;
  std::string error;  // why the body was refused (Romanian, shown to whoever sent it)
};

FormParse parseFormBody(std::string_view raw);

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool isWellFormedUtf8(std::string_view s);

}  // namespace fishmap::server
