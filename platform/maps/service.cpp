#include "platform/maps/service.h"

#include <mutex>

namespace fm::maps {

namespace {
struct ServiceState {
  std::mutex mutex;
  std::string key;
  bool haveKey = false;
  int mapsMade = 0;
};
ServiceState& state() {
  static ServiceState s;
  return s;
}
}  // namespace

bool provideServiceKey(const std::string& key) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (key.empty() || s.haveKey || s.mapsMade > 0) return false;
  s.key = key;
  s.haveKey = true;
  return true;
}

bool hasServiceKey() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.haveKey;
}

void resetServiceForTesting() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.key.clear();
  s.haveKey = false;
  s.mapsMade = 0;
}

namespace detail {
bool registerMapCreation() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.haveKey) return false;
  ++s.mapsMade;
  return true;
}
}  // namespace detail

}  // namespace fm::maps
