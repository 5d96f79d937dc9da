// The server's form bodies: a body read is made of known-good keys and UTF-8 values, and the
// same fields encoded again as the application encodes them read as the same fields.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/form_encoding.h"
#include "fuzz/fuzz_check.h"
#include "server/form_body.h"

namespace {

// The fields as the application writes a body.
std::string encode(const fishmap::server::FormBody& body) {
  std::vector<tk::FormPair> pairs;
  for (const auto& [key, value] : body.fields) pairs.emplace_back(tk::formEscape(key), tk::formEscape(value));
  return tk::joinForm(pairs);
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
