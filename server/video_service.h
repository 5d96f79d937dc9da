#pragma once

// The server's stand-in of the outside video service, so that pages and thumbnails the
// application asks for never leave the machine: two stills per video id, a thumbnail
// ("/vi/<id>/1.jpg") and one as large as a player shows ("/vi/<id>/0.jpg"), and a small player
// programming interface ("/player_api") that shows the large still and reports ready.

#include <cstdint>
#include <string>
#include <vector>

namespace fishmap::server {

// Video ids as the links carry them: letters, digits, "_" and "-", at most 64.
bool validVideoId(const std::string& id);
// A 120 × 90 JPEG still, the same for the same id.
std::vector<std::uint8_t> videoThumbnailJpeg(const std::string& id);
// The same picture, 480 × 360.
std::vector<std::uint8_t> videoLargeStillJpeg(const std::string& id);
// The script served at "/player_api".
const std::string& playerInterfaceScript();

}  // namespace fishmap::server
