#include "platform/foundation/phone.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/foundation/files.h"

namespace fm::phone {

namespace {

struct PhoneState {
  std::mutex mutex;
  std::string home;
  std::string bundle;
  std::string timeZone = "Europe/Bucharest";
  std::string locale = "ro_RO";
  double systemVersion = 7.0;
};

// Never destroyed: work on worker threads that are never joined (cache writes, date formatting)
// may still ask for the folders and regional settings while the process exits.
PhoneState& state() {
  union Forever {
    PhoneState s;
    Forever() : s() {}
    ~Forever() {}
  };
  static Forever forever;
  return forever.s;
}

// Until the host says otherwise the phone lives in a per-user folder of the temporary directory,
// so nothing is ever written into the working directory by accident.
std::string defaultHome() {
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  return (tmp / ("fishmap-home-" + std::to_string(::getuid()))).string();
}

std::string ensured(const std::string& path) {
  (void)files::makeDirectories(path);  // a failure shows later, when the folder is used
  return path;
}

}  // namespace

void setHome(const std::string& path) {
  std::lock_guard lock(state().mutex);
  state().home = path;
}

std::string home() {
  std::lock_guard lock(state().mutex);
  if (state().home.empty()) state().home = defaultHome();
  return state().home;
}

std::string documentsDir() { return ensured(home() + "/Documents"); }
std::string cachesDir() { return ensured(home() + "/Library/Caches"); }
std::string preferencesDir() { return ensured(home() + "/Library/Preferences"); }

void setBundle(const std::string& path) {
  std::lock_guard lock(state().mutex);
  state().bundle = path;
}

std::string bundleDir() {
  std::lock_guard lock(state().mutex);
  return state().bundle;
}

std::string pathForResource(const std::string& name, const std::string& ext) {
  std::string bundle = bundleDir();
  if (bundle.empty() || name.empty()) return "";
  // Resource names can come from server replies (pin image names): a name that would leave the
  // bundle is no resource.
  std::filesystem::path relative(ext.empty() ? name : name + "." + ext);
  if (relative.is_absolute()) return "";
  for (const auto& part : relative) {
    if (part == "..") return "";
  }
  std::filesystem::path full = std::filesystem::path(bundle) / relative;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) return "";
  return full.string();
}

void setTimeZone(const std::string& zone) {
  std::lock_guard lock(state().mutex);
  state().timeZone = zone;
}

std::string timeZone() {
  std::lock_guard lock(state().mutex);
  return state().timeZone;
}

void setLocale(const std::string& locale) {
  std::lock_guard lock(state().mutex);
  state().locale = locale;
}

std::string locale() {
  std::lock_guard lock(state().mutex);
  return state().locale;
}

void setSystemVersion(double version) {
  std::lock_guard lock(state().mutex);
  state().systemVersion = version;
}

double systemVersion() {
  std::lock_guard lock(state().mutex);
  return state().systemVersion;
}

}  // namespace fm::phone
