/*
 * Turns a strip's link into the address of its thumbnail. A photo link passes through unchanged. A
 * video link has the settings' video link prefix removed, and the rest goes to the media library's
 * still-address builder.
 */
#include "map/place_cell/thumbnail_address.h"

#include "map/place_cell/media_cell_delegate.h"
#include "platform/foundation/settings.h"
#include "platform/media/video_still.h"

namespace tk {

// Removes every non-overlapping match of the prefix, scanning from the left, and keeps whatever
// lies between matches. With prefix "p/", "p/x1" gives "x1" and "ap/bp/c" gives "abc". An empty
// prefix returns the link unchanged, which also keeps find() from matching forever at the same
// position.
std::string videoIdFromLink(const std::string& link, const std::string& prefix) {
  if (prefix.empty()) return link;
  std::string id;
  id.reserve(link.size());
  std::size_t from = 0;
  for (std::size_t at; (at = link.find(prefix, from)) != std::string::npos; from = at + prefix.size())
    id.append(link, from, at - from);
  id.append(link, from, std::string::npos);
  return id;
}

std::string thumbnailAddress(int kind, const std::string& link) {
  if (kind != MediaKind::Video) return link;
  return fm::media::videoStillAddress(videoIdFromLink(link, fm::videoLinkPrefix()));
}

}  // namespace tk
