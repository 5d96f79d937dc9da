// JSON as read and written back: whatever is read writes back as text that reads again, and from
// then on reading and writing change nothing. (The first writing may still change a number's
// form: -0.0 is written as "-0", which reads back as the integer 0.) And a root's list read one
// element at a time agrees with the whole parse: what it takes is read alike, and it refuses
// everything the whole parse refuses but nesting (its elements count their depth from
// themselves).

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/foundation/json.h"

namespace {

void readByElementAgrees(std::string_view text, const fm::Result<fm::Value>& whole) {
  auto scanned = fm::json::ListByElement::scan(text, 0, "locations");
  if (!whole.ok()) {
    FUZZ_CHECK(!scanned.ok() || whole.error().message.find("deep") != std::string::npos);
    return;
  }
  FUZZ_CHECK(scanned.ok());
  fm::Value rebuilt = scanned->rest();
  if (scanned->hasList()) {
    fm::Value list = fm::Value::newList();
    for (std::size_t i = 0; i < scanned->count(); ++i) {
      auto element = scanned->element(i);
      FUZZ_CHECK(element.ok());
      list.append(*element);
    }
    rebuilt.set("locations", list);
  }
  FUZZ_CHECK(rebuilt == *whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = fm::json::parse(text);
  readByElementAgrees(text, parsed);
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
