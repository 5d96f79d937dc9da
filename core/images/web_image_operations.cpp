#include "core/images/web_image_operations.h"

#include "platform/net/http_client.h"

namespace tk {

void KWWebImageOperations::downloadImageWithURL(const std::string& url, Completion completion) {
  fm::net::defaultClient()->get(
      url, [completion = std::move(completion)](fm::Result<fm::net::Response> reply) {
        if (!completion) return;
        if (!reply.ok()) {
          completion(false, nullptr);
          return;
        }
        // Whatever the status, the bytes decide: an error page simply makes no image.
        const std::string& body = reply->body;
        completion(true, fm::ui::Image::fromData(fm::Bytes(body.begin(), body.end())));
      });
}

}  // namespace tk
