/*
 * Produces the server's video stills and player locally. validVideoId checks an id taken from a
 * link. The two JPEG functions hash the id into one seed and draw the same landscape at 120 × 90
 * or 480 × 360. playerInterfaceScript returns a fixed script, built once, whose player shows the
 * large still from the script's own server.
 */
#include "server/video_service.h"

#include "server/images.h"

namespace fishmap::server {

namespace {

// The 32-bit FNV-1a hash of the id's bytes; it depends only on the id, so every request for one id
// seeds the drawing alike.
std::uint32_t idSeed(const std::string& id) {
  std::uint32_t h = 2166136261u;
  for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

}  // namespace

bool validVideoId(const std::string& id) {
  // Counts bytes, so a 65-character id is refused before any character is looked at, and the empty
  // id is refused too; only ASCII letters, digits, "_" and "-" pass, so any byte of a multi-byte
  // UTF-8 character fails.
  if (id.empty() || id.size() > 64) return false;
  for (char c : id) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::vector<std::uint8_t> videoThumbnailJpeg(const std::string& id) {
  return encodeJpeg(drawLandscape(idSeed(id), 120, 90));
}

// The same seed as the thumbnail, so both stills of one id show one scene at two sizes.
std::vector<std::uint8_t> videoLargeStillJpeg(const std::string& id) {
  return encodeJpeg(drawLandscape(idSeed(id), 480, 360));
}

// Built on the first call and kept for the program's life. The script finds its server by cutting
// everything from "/player_api" off its own address, and loads "/vi/<id>/0.jpg" from there. It
// calls onReady from a zero timeout, so the call only comes after the constructor has returned.
const std::string& playerInterfaceScript() {
  // The same calls as the service's own interface, as far as pages use them: YT.Player with
  // width, height, videoId and an onReady event; playVideo, pauseVideo, stopVideo and
  // getPlayerState on the player; the page's onYouTubePlayerAPIReady called once loaded.
  static const std::string script =
      R"JS(// Stand-in of the video player interface, served by the reference server.
(function () {
  var source = (document.currentScript && document.currentScript.src) || '';
  var origin = source.replace(/\/player_api.*$/, '');
  function Player(element, options) {
    var self = this;
    options = options || {};
    self.videoId = String(options.videoId || '');
    self.state = -1;
    var host = typeof element === 'string' ? document.getElementById(element) : element;
    if (host) {
      var still = document.createElement('img');
      still.src = origin + '/vi/' + encodeURIComponent(self.videoId) + '/0.jpg';
      still.width = options.width;
      still.height = options.height;
      still.alt = self.videoId;
      host.appendChild(still);
    }
    self.playVideo = function () { self.state = 1; };
    self.pauseVideo = function () { self.state = 2; };
    self.stopVideo = function () { self.state = 0; };
    self.getPlayerState = function () { return self.state; };
    var events = options.events || {};
    setTimeout(function () {
      if (typeof events.onReady === 'function') events.onReady({ target: self });
    }, 0);
  }
  window.YT = { Player: Player, PlayerState: { ENDED: 0, PLAYING: 1, PAUSED: 2 } };
  if (typeof window.onYouTubePlayerAPIReady === 'function') window.onYouTubePlayerAPIReady();
})();
)JS";
  return script;
}

}  // namespace fishmap::server
