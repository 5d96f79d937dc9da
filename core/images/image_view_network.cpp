#include "core/images/image_view_network.h"

#include "core/cache/ftw_cache.h"
#include "platform/dispatch/dispatch.h"
#include "platform/net/http_client.h"

namespace tk {

namespace {

constexpr const char* kImageURLKey = "imageURL";

// The bytes of a reply, or none for a transport failure or an error reply: an error page is
// not the address's content and must not stand in the cache for a week.
fm::Bytes bytesOf(const fm::Result<fm::net::Response>& reply) {
  if (!reply.ok() || reply->status < 200 || reply->status >= 300) return {};
  return fm::Bytes(reply->body.begin(), reply->body.end());
}

void finish(std::weak_ptr<fm::ui::ImageView> weakView, const std::string& url, fm::ui::ImageRef image) {
  auto view = weakView.lock();
  if (!view) return;
  // Another load of this view (or none) has taken over: leave the view to it.
  if (imageURL(*view) != url) return;
  setImageURL(*view, std::nullopt);
  if (image) view->setImage(std::move(image));
}

}  // namespace

std::optional<std::string> imageURL(const fm::ui::View& view) {
  fm::Value v = view.associatedValue(kImageURLKey);
  if (!v.isString()) return std::nullopt;
  return std::string(v.text());
}

void setImageURL(fm::ui::View& view, std::optional<std::string> url) {
  view.setAssociatedValue(kImageURLKey, url ? fm::Value(*url) : fm::Value());
}

void loadImageFromURL(const std::shared_ptr<fm::ui::ImageView>& view, const std::string& url,
                      fm::ui::ImageRef placeholder, const std::string& cachingKey) {
  if (!view) return;
  setImageURL(*view, url);
  view->setImage(std::move(placeholder));

  if (std::optional<fm::Bytes> cached = FTWCache::objectForKey(cachingKey)) {
    setImageURL(*view, std::nullopt);
    fm::ui::ImageRef image = fm::ui::Image::fromData(*cached);
    // A picture too large to show is a failed picture: the placeholder stays.
    if (!image && fm::ui::Image::isTooLarge(*cached)) return;
    view->setImage(std::move(image));
    return;
  }

  std::weak_ptr<fm::ui::ImageView> weakView = view;
  auto high = fm::dispatch::global(fm::dispatch::Priority::High);
  high->async([weakView, url, cachingKey, high] {
    fm::net::defaultClient()->get(url, [weakView, url, cachingKey,
                                        high](fm::Result<fm::net::Response> reply) {
      // Decoding and the cache write stay off the main queue.
      high->async([weakView, url, cachingKey, bytes = bytesOf(reply)] {
        fm::ui::ImageRef image;
        if (!bytes.empty()) {
          image = fm::ui::Image::fromData(bytes);
          // Bytes that are no picture are kept (the address answers so); a picture refused for
          // its size is not, or every later look would pay for reading it again.
          if (image || !fm::ui::Image::isTooLarge(bytes)) FTWCache::setObject(bytes, cachingKey);
        }
        fm::dispatch::async(fm::dispatch::main(), [weakView, url, image] { finish(weakView, url, image); });
      });
    });
  });
}

}  // namespace tk
