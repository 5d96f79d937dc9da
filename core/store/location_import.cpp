#include "core/store/location_import.h"

#include "core/store/location_record.h"
#include "core/store/tk_core_data.h"

namespace tk {

std::mutex& placesRefillLock() {
  static std::mutex lock;
  return lock;
}

int updateLocationsFromReply(const fm::Value& reply) {
  fm::Value locations = reply["locations"];
  if (!locations.isList()) return 0;
  std::lock_guard refill(placesRefillLock());
  int applied = 0;
  for (std::size_t i = 0; i < locations.count(); ++i) {
    fm::Value record = locationRecordFromReplyItem(locations.at(i));
    // Not a place at all: already on the console, and the rest of the reply still counts.
    if (record.isAbsent()) continue;
    TKCoreData::updateLocation(record);
    ++applied;
  }
  return applied;
}

int updateFriendsFromReply(const fm::Value& reply) {
  fm::Value users = reply["users"];
  if (!users.isList()) return 0;
  std::lock_guard refill(placesRefillLock());
  for (std::size_t i = 0; i < users.count(); ++i) TKCoreData::updateFriends(users.at(i));
  return static_cast<int>(users.count());
}

}  // namespace tk
