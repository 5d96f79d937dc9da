#pragma once

// What the phone build compiled in, read from the bundle's "settings.json": the server's host,
// the api token, the map service key and the social-account password (none of them is ever
// written to the console, to files or into screenshots), and the outside services the screens
// name: the service's web domain and the video service's addresses.
//
// The video service's addresses that stand on the bundle's own server (the reference server
// serves stand-ins for them) follow that server when the host points the application at another
// one (overrideServerHost), so nothing leaves the machine whatever port the server chose.

#include <string>

namespace fm {

struct Settings {
  std::string serverHost;  // host[:port], without "http://"
  std::string apiToken;
  std::string mapServiceKey;
  std::string socialAccountPassword;
  std::string webDomain;            // "www.trelvik.ro", named in the visiting-mode reminder
  std::string videoServiceAddress;  // "http://host[:port]": links are it + "/v/<id>"
  std::string videoImageHost;       // "http://host[:port]": thumbnails at it + "/vi/<id>/1.jpg"
};

// Loaded from <bundle>/settings.json on first use (a missing or damaged file gives a console
// line and empty values).
const Settings& settings();
// The host may point the application at another server ("--server").
void overrideServerHost(const std::string& host);
// The video service's addresses, built from the settings.
std::string videoLinkPrefix();                                  // videoServiceAddress + "/v/"
std::string videoPlayerInterfaceAddress();                      // videoServiceAddress + "/player_api"
std::string videoThumbnailAddress(const std::string& videoId);  // videoImageHost + "/vi/<id>/1.jpg"

// Tests: drop what was loaded so the next settings() reads the bundle again.
void reloadSettings();

}  // namespace fm
