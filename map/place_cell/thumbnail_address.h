#pragma once

// Where a strip's thumbnail comes from. A photo link is the thumbnail's own address; a video
// link is the video service's link prefix followed by the video's id, and the service serves a
// still of each video from its image host (both in the settings).

#include <string>

namespace tk {

// The link with every occurrence of `prefix` taken out.
std::string videoIdFromLink(const std::string& link, const std::string& prefix);

// The address of the thumbnail of a link in a strip of `kind` (MediaKind): empty for a video
// whose id is not a plain one (the same check as the movie player's still), so that no stored
// link changes the path asked of the video service.
std::string thumbnailAddress(int kind, const std::string& link);

}  // namespace tk
