#pragma once

// The server's stand-in of the outside video service, so that pages and thumbnails the
// application asks for never leave the machine: a still per video id ("/vi/<id>/1.jpg") and a
// small player programming interface ("/player_api") that shows the still and reports ready.

#include <cstdint>
#include <string>
#include <vector>

namespace fishmap::server {

// Video ids as the links carry them: letters, digits, "_" and "-", at most 64.
bool validVideoId(const std::string& id);
// A 120 × 90 JPEG still, the same for the same id.
std::vector<std::uint8_t> videoThumbnailJpeg(const std::string& id);
// The script served at "/player_api".
const std::string& playerInterfaceScript();

}  // namespace fishmap::server
