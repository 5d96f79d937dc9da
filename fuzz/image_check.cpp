// Uploaded pictures: the structure check never reads outside the bytes, and a picture it lets
// through decodes within its limits (small ones are decoded here to see it).

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "server/image_check.h"
#include "server/images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fishmap::server::ImageCheck check = fishmap::server::checkImageData(bytes);
  if (!check.ok) {
    FUZZ_CHECK(!check.reason.empty());
    return 0;
  }
  FUZZ_CHECK(check.width > 0 && check.height > 0);
  if (static_cast<long long>(check.width) * check.height > 256 * 256) return 0;
  std::string reason;
  const auto picture = fishmap::server::decodePicture(bytes, reason, 64);
  if (picture) {
    FUZZ_CHECK(picture->width > 0 && picture->width <= 64 && picture->height > 0 && picture->height <= 64);
    FUZZ_CHECK(picture->rgba.size() == static_cast<std::size_t>(picture->width) * picture->height * 4);
  } else {
    FUZZ_CHECK(!reason.empty());
  }
  return 0;
}
