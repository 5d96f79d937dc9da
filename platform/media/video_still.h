#pragma once

// The video service's still of a video. A video's id goes into the still's address as it is, so
// only an id made of letters, digits, "-" and "_" is asked for: a link whose id carries anything
// else ("/", "..", "?", "%") asks for nothing rather than for another path of the service.

#include <string>
#include <string_view>

namespace fm::media {

// An id of letters, digits, "-" and "_" only, and not empty.
bool isPlainVideoId(std::string_view id);

// The address of the still of the video with that id on the service's image host (settings);
// empty for an id that is not plain, or when the settings name no image host.
std::string videoStillAddress(const std::string& videoId);
// The same for the still as large as a player shows it ("/vi/<id>/0.jpg"; the small one,
// "/vi/<id>/1.jpg", is a thumbnail's).
std::string videoLargeStillAddress(const std::string& videoId);

}  // namespace fm::media
