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

constexpr const char* kRefusedUpdate = "refused update";

// A reply that does not carry the list of its update: a refusal, with the server's own reason as
// its message (empty when it gave none).
fm::Error notAnUpdate(const fm::Value& reply) {
  return fm::Error{kRefusedUpdate, 1, std::string(reply["errormessage"].text())};
}

}  // namespace

std::optional<std::string> refusalOf(const fm::Error& error) {
  if (error.domain != kRefusedUpdate) return std::nullopt;
  return error.message;
}

fm::Status importPlacesUpdate(const fm::Value& reply) {
  if (!reply["locations"].isList()) return notAnUpdate(reply);
  updateLocationsFromReply(reply);
  return fm::Ok{};
}

fm::Status importMembersUpdate(const fm::Value& reply) {
  if (!reply["users"].isList()) return notAnUpdate(reply);
  updateFriendsFromReply(reply);
  return fm::Ok{};
}

}  // namespace tk
