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
  return out;
}

}  // namespace

const Settings& settings() {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.loaded) {
    s.settings = load();
    if (s.serverHostOverride) s.settings.serverHost = *s.serverHostOverride;
    s.loaded = true;
  }
  return s.settings;
}

void overrideServerHost(const std::string& host) {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  s.serverHostOverride = host;
  s.settings.serverHost = host;
}

void reloadSettings() {
  SettingsState& s = state();
  std::lock_guard lock(s.mutex);
  s.loaded = false;
  s.serverHostOverride.reset();
  s.settings = Settings{};
}

}  // namespace fm
