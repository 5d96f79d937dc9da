#pragma once

// What the phone build compiled in, read from the bundle's "settings.json": the server's host,
// the api token, the map service key and the social-account password. None of it is ever
// written to the console, to files or into screenshots.

#include <string>

namespace fm {

struct Settings {
  std::string serverHost;  // host[:port], without "http://"
  std::string apiToken;
  std::string mapServiceKey;
  std::string socialAccountPassword;
};

// Loaded from <bundle>/settings.json on first use (a missing or damaged file gives a console
// line and empty values).
const Settings& settings();
// The host may point the application at another server ("--server").
void overrideServerHost(const std::string& host);
// Tests: drop what was loaded so the next settings() reads the bundle again.
void reloadSettings();

}  // namespace fm
