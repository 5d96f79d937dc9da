#pragma once

// Where a strip's thumbnail comes from. A photo link is the thumbnail's own address; a video
// link is the video service's link prefix followed by the video's id, and the service serves a
// still of each video from its image host.

#include <string>

namespace tk {

struct VideoService {
  std::string address;    // the service's http address; links begin with address + "/v/"
  std::string imageHost;  // stills at imageHost + "/vi/<id>/1.jpg"

  std::string linkPrefix() const { return address + "/v/"; }
};

// The service as the settings name it.
VideoService videoServiceFromSettings();

// The link with every occurrence of the service's link prefix taken out.
std::string videoIdFromLink(const std::string& link, const VideoService& service);

// The address of the thumbnail of a link in a strip of `kind` (MediaKind).
std::string thumbnailAddress(int kind, const std::string& link, const VideoService& service);

}  // namespace tk
