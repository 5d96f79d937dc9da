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

namespace {

// Why a reply that should carry `key` is refused, with the server's own reason when it gave one.
fm::Error notAnUpdate(const fm::Value& reply, const char* key) {
  std::string message = std::string("the reply carries no \"") + key + "\" list";
  fm::Value reason = reply["errormessage"];
  if (reason.isString() && !reason.text().empty()) message += " (" + std::string(reason.text()) + ")";
  return fm::Error{"reply", 1, std::move(message)};
}

}  // namespace

fm::Status importPlacesUpdate(const fm::Value& reply) {
  if (!reply["locations"].isList()) return notAnUpdate(reply, "locations");
  updateLocationsFromReply(reply);
  return fm::Ok{};
}

fm::Status importMembersUpdate(const fm::Value& reply) {
  if (!reply["users"].isList()) return notAnUpdate(reply, "users");
  updateFriendsFromReply(reply);
  return fm::Ok{};
}

}  // namespace tk
