#include "core/store/location_import.h"

#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "platform/store/coordinator.h"

namespace tk {

namespace {

constexpr const char* kNotStored = "update not stored";

// A reply that came but could not be stored: the save's own error, kept as the reason.
fm::Error notStored(const fm::Error& saved) {
  return fm::Error{kNotStored, fm::store::isDiskFullError(saved) ? 1 : 2, saved.description()};
}

// What an import that saved every record answers: still a failure when the store is one in
// memory (its file could not be opened), since nothing of the reply will be there at the next
// start.
fm::Status keptOnDisk() {
  if (!StoreStack::shared()->isWorkingInMemory()) return fm::Ok{};
  return notStored(fm::Error{"store", 5, "the store file could not be opened; the reply is kept in memory only"});
}

}  // namespace

std::mutex& placesRefillLock() {
  static std::mutex lock;
  return lock;
}

int updateLocationsFromReply(const fm::Value& reply, fm::Status* stored) {
  if (stored) *stored = fm::Ok{};
  fm::Value locations = reply["locations"];
  if (!locations.isList()) return 0;
  std::lock_guard refill(placesRefillLock());
  int applied = 0;
  if (stored) *stored = keptOnDisk();
  for (std::size_t i = 0; i < locations.count(); ++i) {
    fm::Value record = locationRecordFromReplyItem(locations.at(i));
    // Not a place at all: already on the console, and the rest of the reply still counts.
    if (record.isAbsent()) continue;
    fm::Status saved = TKCoreData::updateLocation(record);
    ++applied;
    if (!saved.ok()) {
      if (stored) *stored = notStored(saved.error());
      break;
    }
  }
  return applied;
}

int updateFriendsFromReply(const fm::Value& reply, fm::Status* stored) {
  if (stored) *stored = fm::Ok{};
  fm::Value users = reply["users"];
  if (!users.isList()) return 0;
  std::lock_guard refill(placesRefillLock());
  int applied = 0;
  if (stored) *stored = keptOnDisk();
  for (std::size_t i = 0; i < users.count(); ++i) {
    fm::Status saved = TKCoreData::updateFriends(users.at(i));
    ++applied;
    if (!saved.ok()) {
      if (stored) *stored = notStored(saved.error());
      break;
    }
  }
  return applied;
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

bool isStoreFailure(const fm::Error& error) { return error.domain == kNotStored; }

bool isStorageFull(const fm::Error& error) { return isStoreFailure(error) && error.code == 1; }

fm::Status importPlacesUpdate(const fm::Value& reply) {
  if (!reply["locations"].isList()) return notAnUpdate(reply);
  fm::Status stored = fm::Ok{};
  updateLocationsFromReply(reply, &stored);
  return stored;
}

fm::Status importMembersUpdate(const fm::Value& reply) {
  if (!reply["users"].isList()) return notAnUpdate(reply);
  fm::Status stored = fm::Ok{};
  updateFriendsFromReply(reply, &stored);
  return stored;
}

}  // namespace tk
