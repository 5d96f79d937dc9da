#include "core/store/location_import.h"

#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "core/store/tk_core_data.h"
#include "platform/foundation/json.h"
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

namespace {

// One element of a places list stored: whether it was a place at all (one that is not is already on
// the console, and the rest of the reply still counts) and how its save went.
struct AppliedPlace {
  bool isPlace;
  fm::Status saved;
};

AppliedPlace applyPlace(const fm::Value& item) {
  fm::Value record = locationRecordFromReplyItem(item);
  if (record.isAbsent()) return {false, fm::Ok{}};
  return {true, TKCoreData::updateLocation(record)};
}

}  // namespace

int updateLocationsFromReply(const fm::Value& reply, fm::Status* stored) {
  if (stored) *stored = fm::Ok{};
  fm::Value locations = reply["locations"];
  if (!locations.isList()) return 0;
  std::lock_guard refill(placesRefillLock());
  int applied = 0;
  if (stored) *stored = keptOnDisk();
  for (std::size_t i = 0; i < locations.count(); ++i) {
    AppliedPlace place = applyPlace(locations.at(i));
    if (!place.isPlace) continue;
    ++applied;
    if (!place.saved.ok()) {
      if (stored) *stored = notStored(place.saved.error());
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

fm::Status importPlacesUpdateText(const std::string& text) {
  fm::Result<fm::json::ListByElement> reply = fm::json::ListByElement::scan(text, "locations");
  if (!reply) return reply.error();
  if (!reply->hasList()) return notAnUpdate(reply->rest());
  std::lock_guard refill(placesRefillLock());
  for (std::size_t i = 0; i < reply->count(); ++i) {
    // Checked by the scan: an element that fails now is a fault of ours, not of the reply.
    fm::Result<fm::Value> item = reply->element(i);
    if (!item) return item.error();
    AppliedPlace place = applyPlace(*item);
    if (!place.saved.ok()) return notStored(place.saved.error());
  }
  return keptOnDisk();
}

fm::Status importMembersUpdate(const fm::Value& reply) {
  if (!reply["users"].isList()) return notAnUpdate(reply);
  fm::Status stored = fm::Ok{};
  updateFriendsFromReply(reply, &stored);
  return stored;
}

}  // namespace tk
