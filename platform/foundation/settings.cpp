#include "platform/foundation/settings.h"

#include <mutex>
#include <optional>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"

namespace fm {

namespace {

struct SettingsState {
  std::mutex mutex;
  bool loaded = false;
  Settings settings;
  std::optional<std::string> serverHostOverride;
};

SettingsState& state() {
  static SettingsState s;
  return s;
}

// Console lines here name the file and the key, never a value: the file holds secrets.
Settings load() {
  Settings out;
  std::string path = phone::pathForResource("settings", "json");
  if (path.empty()) {
    log::line("Settings: no settings.json in the bundle; the server address and keys are empty");
    return out;
  }
  Result<std::string> text = files::readText(path);
  if (!text.ok()) {
    log::line("Settings: cannot read settings.json; the server address and keys are empty");
    return out;
  }
  Result<Value> root = json::parse(*text);
  if (!root.ok() || !root->isDict()) {
    log::line("Settings: settings.json is not a JSON object; the server address and keys are empty");
    return out;
  }
  auto take = [&](const char* key, std::string& field) {
    Value v = root->valueForKey(key);
    if (v.isString()) {
      field = v.text();
    } else {
      log::line(std::string("Settings: settings.json has no text under \"") + key + "\"");
    }
  };
  take("serverHost", out.serverHost);
  take("apiToken", out.apiToken);
  take("mapServiceKey", out.mapServiceKey);
  take("socialAccountPassword", out.socialAccountPassword);
  take("webDomain", out.webDomain);
  take("videoServiceAddress", out.videoServiceAddress);
  take("videoImageHost", out.videoImageHost);
  for (std::string* address : {&out.videoServiceAddress, &out.videoImageHost})
    while (!address->empty() && address->back() == '/') address->pop_back();
  return out;
}

// An address on the bundle's server moves with it to the host's server.
void followServer(std::string& address, const std::string& bundleHost, const std::string& host) {
  const std::string from = "http://" + bundleHost;
  if (bundleHost.empty() || address.compare(0, from.size(), from) != 0) return;
  if (address.size() > from.size() && address[from.size()] != '/') return;  // ":80801" is another port
  address = "http://" + host + address.substr(from.size());
}

void applyOverride(Settings& settings, const std::string& host) {
  followServer(settings.videoServiceAddress, settings.serverHost, host);
  followServer(settings.videoImageHost, settings.serverHost, host);
  settings.serverHost = host;
}

}  // namespace

const Settings& settings() {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.loaded) {
    s.settings = load();
    if (s.serverHostOverride) applyOverride(s.settings, *s.serverHostOverride);
    s.loaded = true;
  }
  return s.settings;
}

void overrideServerHost(const std::string& host) {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  s.serverHostOverride = host;
  // Not loaded yet: the override is applied to what loads.
  if (s.loaded) applyOverride(s.settings, host);
}

std::string videoLinkPrefix() { return settings().videoServiceAddress + "/v/"; }
std::string videoPlayerInterfaceAddress() { return settings().videoServiceAddress + "/player_api"; }
std::string videoThumbnailAddress(const std::string& videoId) {
  return settings().videoImageHost + "/vi/" + videoId + "/1.jpg";
}

void reloadSettings() {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.serverHostOverride.reset();
  s.settings = Settings{};
}

}  // namespace fm
