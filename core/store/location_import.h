#pragma once

// A places reply applied to the local store: what the places list, the map and the place detail
// do with every reply that carries places. Call it off the main queue (it writes the store).

#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace tk {

// Held by a load of the store into the in-memory lists (which empties them, then refills them)
// and by every import of a places or members reply (which stores a record, then appends it to its
// list), each
// for its whole length: one interleaved with the other would hold a place twice. Loads and imports
// run on queues of their own, so this one lock is what keeps them apart.
std::mutex& placesRefillLock();

// Each element of the reply's "locations" list, in order, becomes a place dictionary that
// updates the stored place with its "id" or is inserted (and appended to the process-wide
// places list). A reply without a "locations" list stores nothing. Answers how many elements
// were applied. Holds placesRefillLock() while it stores.
//
// A save that fails stops the import there (on a full disk every later save would fail too, and
// each would try again what the failed ones left in the context): `stored`, when given, gets an
// error that isStoreFailure recognises, or Ok when every save reached the file. A store kept in
// memory (its file could not be opened) takes the records for this run, but reaches no file:
// that is a failure too.
int updateLocationsFromReply(const fm::Value& reply, fm::Status* stored = nullptr);

// The same for a members reply: each element of its "users" list updates the stored member with
// its "id" or is inserted (and appended to the process-wide members list). Answers how many
// elements were applied. Holds placesRefillLock() while it stores; stops at a failed save as above.
int updateFriendsFromReply(const fm::Value& reply, fm::Status* stored = nullptr);

// A places update (the reply to a request for the places changed since the last update) applied
// as updateLocationsFromReply does, when it is one: only a reply that carries the places list (an
// empty one included) is. Anything else — a refusal such as {"valid":false,"errormessage":...},
// a "locations" that is not a list, a reply of another shape — stores nothing and answers an
// error: the update failed, and its date must not move. So does a reply whose places could not
// all be stored (a save failed: a full disk, for instance): see isStoreFailure.
fm::Status importPlacesUpdate(const fm::Value& reply);
// The same from the reply's text, for a reply of any size: the text is checked whole first (a
// reply that is not JSON stores nothing and answers the parse error), then its places are parsed
// and stored one at a time, so that the memory in use is the text and one place rather than
// the whole reply as values.
fm::Status importPlacesUpdateText(const std::string& text);
// The same for a members update and its "users" list.
fm::Status importMembersUpdate(const fm::Value& reply);

// Of an update's error: what the server said when it refused the update (empty when it said
// nothing), or nothing when the update failed otherwise (on the way, or a reply not JSON).
std::optional<std::string> refusalOf(const fm::Error& error);

// Of an update's error: whether the reply came but could not be stored on the phone.
bool isStoreFailure(const fm::Error& error);
// Of an update's error: whether it could not be stored for lack of space on the phone.
bool isStorageFull(const fm::Error& error);

}  // namespace tk
