#include "core/store/tk_core_data.h"

#include <optional>
#include <string>
#include <vector>

#include "core/codestyle/code_style.h"
#include "core/state/locations_mutable_array.h"
#include "core/store/location_record.h"
#include "core/store/store_stack.h"
#include "platform/foundation/archive.h"
#include "platform/foundation/log.h"
#include "platform/store/context.h"

namespace tk {

using fm::Value;
using fm::store::Context;
using fm::store::FetchRequest;
using fm::store::StoredObject;
using fm::store::StoredObjectRef;

namespace {

constexpr const char* kLocation = "TKLocation";
constexpr const char* kFriend = "TKFriend";
constexpr const char* kNotification = "TKNotification";

// How a kind of record is named on the console.
struct Kind {
  const char* entity;
  const char* noun;
};
constexpr Kind kPlace{kLocation, "place"};
constexpr Kind kMember{kFriend, "member"};
constexpr Kind kNote{kNotification, "notification"};

std::shared_ptr<Context> context() { return StoreStack::shared()->managedObjectContext(); }

// A value as a console line shows it: short, whatever the server sent.
std::string shown(const Value& v) {
  if (v.isAbsent()) return "none";
  std::string text = v.description();
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

// The record's "id" as the integer the match uses. Nothing when the record has no exact integer
// id (see exactId): such a record could never be found again, or would overwrite another, so it
// is not stored.
std::optional<long long> recordId(const Value& record, const Kind& kind) {
  if (!record.isDict()) {
    if (!record.isNothing())
      fm::log::line(std::string("Skipped a ") + kind.noun + " that is not a dictionary");
    return std::nullopt;
  }
  Value id = record["id"];
  if (auto exact = exactId(id)) return exact;
  fm::log::line(std::string("Skipped a ") + kind.noun + " without a usable \"id\" (" + shown(id) + ")");
  return std::nullopt;
}

void logSkipped(const Kind& kind, const Value& record, const std::string& what, const std::string& why) {
  fm::log::line(std::string("Skipped ") + what + " of " + kind.noun + " " + shown(record["id"]) + ": " + why);
}

// Whether data for a list attribute must be checked before it is stored: data from outside
// must decode as a list; an archive the import has just made from a list does.
enum class Origin { Received, Archived };

// Writes one value, or logs why it cannot be kept and leaves the attribute as it was.
void write(StoredObject& object, std::string_view attribute, const Value& value, const Kind& kind,
           const Value& record, const std::string& what, Origin origin = Origin::Received) {
  const fm::store::Attribute* attr =
      origin == Origin::Received && value.isData() ? object.entity().attribute(attribute) : nullptr;
  if (attr && attr->type == fm::store::AttributeType::Data && value.dataRef()) {
    if (!fm::archive::decodeList(*value.dataRef()).ok()) {
      logSkipped(kind, record, what, "data that does not decode as a list");
      return;
    }
  }
  fm::Status status = object.setValue(attribute, value.isNull() ? Value() : value);
  if (!status.ok()) logSkipped(kind, record, what, status.error().message);
}

std::string quotedKey(std::string_view key) { return "\"" + std::string(key) + "\""; }

void applyPlaceRules(StoredObject& place, const Value& record) {
  for (const auto& [key, value] : record.dictRef()->items()) {
    if (key == "informatii_specifice") {
      if (value.isNothing()) continue;
      if (!value.isDict()) {
        logSkipped(kPlace, record, quotedKey(key), "not a dictionary of fields");
        continue;
      }
      for (const auto& [label, field] : value.dictRef()->items()) {
        std::string name = camelCasification(label);
        if (name.empty()) {
          logSkipped(kPlace, record, "field " + quotedKey(label), "the label names no attribute");
          continue;
        }
        write(place, name, field, kPlace, record, "field " + quotedKey(label));
      }
    } else if (value.isList()) {
      write(place, camelCasification(key), Value(fm::archive::archiveList(value)), kPlace, record,
            quotedKey(key), Origin::Archived);
    } else {
      write(place, key, value, kPlace, record, quotedKey(key));
    }
  }
}

void applyMemberRules(StoredObject& member, const Value& record) {
  for (const auto& [key, value] : record.dictRef()->items()) {
    if (value.isList())
      write(member, key, Value(fm::archive::archiveList(value)), kMember, record, quotedKey(key),
            Origin::Archived);
    else if (value.isBool())
      write(member, key, Value(value.boolValue() ? "1" : "0"), kMember, record, quotedKey(key));
    else
      write(member, key, value, kMember, record, quotedKey(key));
  }
}

void applyNotificationRule(StoredObject& notification, const Value& record) {
  for (const auto& [key, value] : record.dictRef()->items())
    write(notification, key, value, kNote, record, quotedKey(key));
}

// Inserts a record by its rules and saves; the new record, or null when it could not be made.
// Callers that already hold the store's lock pass the context they hold: the stack is never
// asked for anything under the store's lock.
// `saved`, when given, gets the outcome of the save.
StoredObjectRef insert(Context& ctx, const Value& record, const Kind& kind,
                       void (*rules)(StoredObject&, const Value&), fm::Status* saved = nullptr) {
  if (!record.isDict()) {
    if (!record.isNothing())
      fm::log::line(std::string("Skipped a ") + kind.noun + " that is not a dictionary");
    return nullptr;
  }
  return ctx.perform([&]() -> StoredObjectRef {
    StoredObjectRef object = ctx.insertNewObject(kind.entity);
    if (!object) return nullptr;
    rules(*object, record);
    fm::Status outcome = ctx.save();
    if (!outcome.ok()) fm::log::line("Whoops, couldn't save: " + outcome.error().message);
    if (saved) *saved = std::move(outcome);
    return object;
  });
}

// The first stored record of the entity whose "id" is `id`, or null.
StoredObjectRef findById(Context& ctx, const char* entity, long long id) {
  auto found = ctx.fetchObjects(FetchRequest::all(entity).where("id", Value(id)));
  // A fetch that fails counts as finding nothing.
  if (!found.ok() || found->empty()) return nullptr;
  return found->front();
}

void appendAll(SharedList& list, const std::vector<StoredObjectRef>& objects) {
  std::vector<Value> values;
  values.reserve(objects.size());
  for (const auto& object : objects) values.emplace_back(object);
  list.append(values);
}

}  // namespace

void TKCoreData::addLocation(const Value& location) { insert(*context(), location, kPlace, applyPlaceRules); }

fm::Status TKCoreData::updateLocation(const Value& location) {
  auto id = recordId(location, kPlace);
  if (!id) return fm::Ok{};
  auto ctx = context();
  StoredObjectRef added;
  fm::Status saved = fm::Ok{};
  // The look-up and the save in one transaction.
  bool inserted = ctx->performWriting([&] {
    if (StoredObjectRef place = findById(*ctx, kLocation, *id)) {
      applyPlaceRules(*place, location);
      saved = ctx->save();
      if (!saved.ok()) fm::log::line("Whoops, couldn't update: " + saved.error().message);
      return false;
    }
    added = insert(*ctx, location, kPlace, applyPlaceRules, &saved);
    return true;
  });
  // The list gets the stored record, not the reply's dictionary: in the dictionary the place's
  // own fields (locality, address, phone...) are still nested under "informatii_specifice", so
  // the list row, the callout and the place page would show a new place without them, and a
  // later update in the same run would not reach it.
  // Outside the store's lock: the lists have locks of their own, and readers of a list may read
  // stored values while holding a list's lock.
  if (inserted) TKLocationsMutableArray::locationsArray().append(added ? Value(added) : location);
  return saved;
}

void TKCoreData::bringLocations() {
  // The map's first refresh reads a few keys of every place: from one table copied while the
  // places are read (and kept in step with every later change of the records) instead of from
  // 100,000 records scattered in memory.
  std::shared_ptr<const fm::KeyColumns> columns;
  auto found = context()->fetchObjects(FetchRequest::all(kLocation).sortedBy("name"),
                                       TKLocationsMutableArray::placeMapKeys(), columns);
  if (!found.ok()) return;
  auto& list = TKLocationsMutableArray::locationsArray();
  appendAll(list, found.value());
  list.setKeyColumns(std::move(columns));
}

void TKCoreData::addFriend(const Value& member) { insert(*context(), member, kMember, applyMemberRules); }

fm::Status TKCoreData::updateFriends(const Value& member) {
  auto id = recordId(member, kMember);
  if (!id) return fm::Ok{};
  auto ctx = context();
  fm::Status saved = fm::Ok{};
  StoredObjectRef added = ctx->performWriting([&]() -> StoredObjectRef {
    if (StoredObjectRef stored = findById(*ctx, kFriend, *id)) {
      applyMemberRules(*stored, member);
      saved = ctx->save();
      if (!saved.ok()) fm::log::line("Whoops, couldn't save: " + saved.error().message);
      return nullptr;
    }
    return insert(*ctx, member, kMember, applyMemberRules, &saved);
  });
  if (added) TKLocationsMutableArray::friendsArray().append(Value(added));
  return saved;
}

void TKCoreData::bringFriends() {
  auto found = context()->fetchObjects(FetchRequest::all(kFriend).sortedBy("nume"));
  if (!found.ok()) return;
  appendAll(TKLocationsMutableArray::friendsArray(), found.value());
}

void TKCoreData::addNotifications(const Value& notification) {
  insert(*context(), notification, kNote, applyNotificationRule);
}

void TKCoreData::updateNotifications(const Value& notification) {
  auto id = recordId(notification, kNote);
  if (!id) return;
  auto ctx = context();
  ctx->perform([&] {
    if (findById(*ctx, kNotification, *id)) return;
    insert(*ctx, notification, kNote, applyNotificationRule);
  });
}

Value TKCoreData::bringNotifications() {
  auto found = context()->fetchDictionaries(FetchRequest::all(kNotification).sortedBy("date", false));
  if (!found.ok()) return Value();
  Value list = Value::newList();
  for (Value& dict : found.value()) list.append(std::move(dict));
  return list;
}

void TKCoreData::emptyCoreDataFor(std::string_view entityName) {
  auto ctx = context();
  ctx->perform([&] {
    auto ids = ctx->fetchIdentities(FetchRequest::all(std::string(entityName)));
    if (!ids.ok()) return;
    for (const auto& id : ids.value()) ctx->deleteObject(id);
    (void)ctx->save();
  });
}

void TKCoreData::emptyCoreData() {
  emptyCoreDataFor(kLocation);
  emptyCoreDataFor(kFriend);
}

void TKCoreData::emptyCoreDataFromFriends() { emptyCoreDataFor(kFriend); }

void TKCoreData::emptyCoreDataFromNotifications() { emptyCoreDataFor(kNotification); }

}  // namespace tk
