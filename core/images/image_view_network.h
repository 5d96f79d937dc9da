#pragma once

// Image views that load their image from a web address: the placeholder at once, then the
// cached bytes, else a background download that is cached and shown only while the view still
// waits for that address. A view reused for another address (a table cell scrolled to another
// row) never shows the older image.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

namespace tk {

// Call on the main queue. The placeholder (or nothing, which clears the view) shows now.
void loadImageFromURL(const std::shared_ptr<fm::ui::ImageView>& view, const std::string& url,
                      fm::ui::ImageRef placeholder, const std::string& cachingKey);

// The address the view is waiting for, or nothing. Safe from any queue.
std::optional<std::string> imageURL(const fm::ui::View& view);
void setImageURL(fm::ui::View& view, std::optional<std::string> url);

}  // namespace tk
