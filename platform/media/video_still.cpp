/*
 * Builds the service's still addresses, handing out an address only for an image host set in
 * settings and an ASCII-only plain id.
 */
#include "platform/media/video_still.h"

#include "platform/foundation/settings.h"

namespace fm::media {

bool isPlainVideoId(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id) {
    bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '-' && c != '_') return false;
  }
  return true;
}

std::string videoStillAddress(const std::string& videoId) {
  if (settings().videoImageHost.empty() || !isPlainVideoId(videoId)) return {};
  return videoThumbnailAddress(videoId);
}

std::string videoLargeStillAddress(const std::string& videoId) {
  if (settings().videoImageHost.empty() || !isPlainVideoId(videoId)) return {};
  // For example, id abc gives the host followed by /vi/abc/0.jpg.
  return settings().videoImageHost + "/vi/" + videoId + "/0.jpg";
}

}  // namespace fm::media
