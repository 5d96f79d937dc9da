// The server's form bodies: a body read is made of known-good keys and UTF-8 values, and the
// same fields encoded again read as the same fields.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/form_body.h"

namespace {

std::string encode(const fishmap::server::FormBody& body) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const auto& [key, value] : body.fields) {
    if (!out.empty()) out += '&';
    out += key + "=";
    for (unsigned char c : value) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        out += static_cast<char>(c);
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = fishmap::server::parseFormBody(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.body) {
    FUZZ_CHECK(!parsed.error.empty());
    return 0;
  }
  for (const auto& [key, value] : parsed.body->fields) {
    FUZZ_CHECK(!key.empty());
    FUZZ_CHECK(fishmap::server::isWellFormedUtf8(value));
  }
  const auto again = fishmap::server::parseFormBody(encode(*parsed.body));
  FUZZ_CHECK(again.body && again.body->fields == parsed.body->fields);
  return 0;
}
