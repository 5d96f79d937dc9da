// JSON as read and written back: whatever is read writes back as text that reads again, and from
// then on reading and writing change nothing. (The first writing may still change a number's
// form: -0.0 is written as "-0", which reads back as the integer 0.)

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/foundation/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = fm::json::parse(text);
  if (!parsed.ok()) return 0;
  const std::string written = fm::json::write(*parsed);
  auto again = fm::json::parse(written);
  FUZZ_CHECK(again.ok());
  const std::string rewritten = fm::json::write(*again);
  auto third = fm::json::parse(rewritten);
  FUZZ_CHECK(third.ok());
  FUZZ_CHECK(fm::json::write(*third) == rewritten);
  auto strict = fm::json::writeStrict(*parsed);
  if (strict.ok()) FUZZ_CHECK(fm::json::parse(*strict).ok());
  return 0;
}
