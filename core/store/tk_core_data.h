#pragma once

// The local store as class-level operations: places, members and notifications inserted,
// inserted or updated by id, loaded into the process-wide lists, and emptied. Every operation
// runs under the store's one lock and saves before it returns; failures go to the console, and
// the updates an import is made of also answer whether their save reached the file, so that an
// import stops and fails when one does not (a full disk fails every save after it too).
//
// A dictionary may carry values the model cannot keep (a key without an attribute, a list
// where a text belongs, a label that names nothing): those values are skipped with a console
// line, and the rest of the record, and every other record of the import, is stored.

#include <string_view>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace tk {

class TKCoreData {
 public:
  TKCoreData() = delete;

  // Places: dictionaries made by locationRecordFromReplyItem.
  static void addLocation(const fm::Value& location);
  // Updates the stored place with the same "id", or inserts it and appends the stored record
  // to TKLocationsMutableArray::locationsArray() (the given dictionary when no record could be
  // made), so that a place received in this run reads like one loaded from the store.
  // An error when the save failed (its changes stay in the context for the next save); a record
  // skipped as unusable is not one.
  static fm::Status updateLocation(const fm::Value& location);
  // Appends every stored place, by "name" ascending, to locationsArray(). The map's keys of
  // each place are read at once (the copy beside the list); a place's other values are read
  // from its row as it was loaded, until the place is written.
  static void bringLocations();

  // Members: elements of a members reply, unchanged.
  static void addFriend(const fm::Value& member);
  // Updates the stored member with the same "id", or inserts it and appends the stored record
  // to TKLocationsMutableArray::friendsArray(). An error when the save failed, as above.
  static fm::Status updateFriends(const fm::Value& member);
  // Appends every stored member, by "nume" ascending, to friendsArray(); its values are read
  // from its row as it was loaded, until the member is written.
  static void bringFriends();

  // Notifications: elements of a notifications reply, unchanged.
  static void addNotifications(const fm::Value& notification);
  // Inserts the notification unless one with its "id" is stored; a stored one never changes.
  static void updateNotifications(const fm::Value& notification);
  // Every stored notification as a dictionary, newest "date" first; nothing (absent) when the
  // store cannot be read.
  static fm::Value bringNotifications();

  // Deletes every record of the entity, then saves.
  static void emptyCoreDataFor(std::string_view entityName);
  static void emptyCoreData();  // places, then members
  static void emptyCoreDataFromFriends();
  static void emptyCoreDataFromNotifications();
};

}  // namespace tk
