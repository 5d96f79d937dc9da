#pragma once

// An image download without cache, reported on the main queue.

#include <functional>
#include <string>

#include "platform/ui/image.h"

namespace tk {

class KWWebImageOperations {
 public:
  KWWebImageOperations() = delete;

  // success is false on a transport failure (no image); otherwise true, with the image made
  // from the reply's bytes, which is nothing when they are no image. Returns at once.
  using Completion = std::function<void(bool success, fm::ui::ImageRef image)>;
  static void downloadImageWithURL(const std::string& url, Completion completion);
};

}  // namespace tk
