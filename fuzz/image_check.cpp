// Pictures from outside: the structure check never reads outside the bytes, and a picture it lets
// through decodes within its limits, as the server decodes an upload and as the application
// decodes a download (small ones are decoded here to see it).

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/picture/decode.h"
#include "platform/picture/image_check.h"
#include "server/images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fm::picture::ImageCheck check = fm::picture::checkImageData(bytes);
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
  const fm::picture::Decoded rgba = fm::picture::decode(bytes, fm::picture::Limits{}, 4);
  if (rgba.ok()) {
    FUZZ_CHECK(rgba.width == check.width && rgba.height == check.height && rgba.channels == 4);
    FUZZ_CHECK(rgba.pixels.size() == static_cast<std::size_t>(rgba.width) * rgba.height * 4);
  } else {
    FUZZ_CHECK(!rgba.reason.empty() && rgba.pixels.empty());
  }
  return 0;
}
