#include "core/store/location_import.h"

#include "core/store/location_record.h"
#include "core/store/tk_core_data.h"
#include "platform/foundation/json.h"

namespace tk {

std::mutex& placesRefillLock() {
  static std::mutex lock;
  return lock;
}

namespace {

// One element of a places list stored; false when it is not a place at all (already on the
// console, and the rest of the reply still counts).
bool applyPlace(const fm::Value& item) {
  fm::Value record = locationRecordFromReplyItem(item);
  if (record.isAbsent()) return false;
  TKCoreData::updateLocation(record);
  return true;
}

}  // namespace

int updateLocationsFromReply(const fm::Value& reply) {
  fm::Value locations = reply["locations"];
  if (!locations.isList()) return 0;
  std::lock_guard refill(placesRefillLock());
  int applied = 0;
  for (std::size_t i = 0; i < locations.count(); ++i) applied += applyPlace(locations.at(i)) ? 1 : 0;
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

fm::Status importPlacesUpdateText(const std::string& text) {
  fm::Result<fm::json::ListByElement> reply = fm::json::ListByElement::scan(text, "locations");
  if (!reply) return reply.error();
  if (!reply->hasList()) return notAnUpdate(reply->rest());
  std::lock_guard refill(placesRefillLock());
  for (std::size_t i = 0; i < reply->count(); ++i) {
    // Checked by the scan: an element that fails now is a fault of ours, not of the reply.
    fm::Result<fm::Value> item = reply->element(i);
    if (!item) return item.error();
    applyPlace(*item);
  }
  return fm::Ok{};
}

fm::Status importMembersUpdate(const fm::Value& reply) {
  if (!reply["users"].isList()) return notAnUpdate(reply);
  updateFriendsFromReply(reply);
  return fm::Ok{};
}

}  // namespace tk
