#pragma once

// The context: inserts, fetches, deletes and saves the records of one coordinator's store.
// Every operation holds the store's lock; perform() holds it across several.
//
// Records fetched twice are the same object (an identity map), so a list holding a record sees
// every later change of it. Changes stay in the context until save(); a failed save keeps them
// for the next one, and fetches see them in the meantime.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/store/coordinator.h"
#include "platform/store/stored_object.h"

namespace fm::store {

// Which records, in what order. The predicate is "attribute equals value", always bound as a
// parameter; a JSON-scalar attribute matched against an integer compares integer values, so a
// number 12 and a text "12" both match 12. A nothing value matches records without a value.
struct FetchRequest {
  std::string entity;
  std::string predicateKey;  // empty: every record
  Value predicateValue;
  std::string sortKey;  // empty: unspecified order
  bool ascending = true;

  static FetchRequest all(std::string entity) { return FetchRequest{std::move(entity), {}, {}, {}, true}; }
  FetchRequest& where(std::string key, Value value) {
    predicateKey = std::move(key);
    predicateValue = std::move(value);
    return *this;
  }
  FetchRequest& sortedBy(std::string key, bool ascendingOrder = true) {
    sortKey = std::move(key);
    ascending = ascendingOrder;
    return *this;
  }
};

class Context : public std::enable_shared_from_this<Context> {
 public:
  static std::shared_ptr<Context> create(std::shared_ptr<Coordinator> coordinator);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const std::shared_ptr<Coordinator>& coordinator() const { return coordinator_; }

  // Runs `work` holding the store's lock, so several operations happen as one.
  template <class F>
  auto perform(F&& work) -> decltype(work()) {
    std::lock_guard<std::recursive_mutex> guard(*lock_);
    return work();
  }

  // As perform, inside one write transaction: what `work` reads and the save it makes are one
  // step for other connections too, and cost one transaction instead of two. A save inside
  // ends the transaction; without one it ends when `work` returns.
  template <class F>
  auto performWriting(F&& work) -> decltype(work()) {
    std::lock_guard<std::recursive_mutex> guard(*lock_);
    WritingScope scope(*this);
    return work();
  }

  // A new record of the entity, without values, saved with the next save; null when the model
  // has no such entity.
  StoredObjectRef insertNewObject(std::string_view entity);

  // The records as objects, each with its values.
  Result<std::vector<StoredObjectRef>> fetchObjects(const FetchRequest& request);
  // The records as new dictionaries of their values (attributes without a value left out).
  Result<std::vector<Value>> fetchDictionaries(const FetchRequest& request);
  // Only which records, without reading their values.
  Result<std::vector<ObjectID>> fetchIdentities(const FetchRequest& request);
  Result<std::int64_t> count(const FetchRequest& request);

  // The record with that identity, its values read when first asked for.
  StoredObjectRef objectWithID(ObjectID id);

  void deleteObject(const StoredObjectRef& object);
  void deleteObject(ObjectID id);

  bool hasChanges() const;
  // Writes every insert, change and delete in one transaction: all or nothing.
  Status save();

 private:
  friend class StoredObject;
  struct Row;
  struct KeyHash {
    std::size_t operator()(const ObjectID& id) const {
      return std::hash<std::int64_t>{}(id.row * 131 + id.entity);
    }
  };

  explicit Context(std::shared_ptr<Coordinator> coordinator);
  // Opens a write transaction for performWriting (unless one is open) and ends it if no save
  // did.
  class WritingScope {
   public:
    explicit WritingScope(Context& context);
    ~WritingScope();
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

   private:
    Context& context_;
    bool opened_ = false;
  };
  enum class Shape { Objects, Dictionaries, Identities };
  Result<std::vector<Row>> fetchRows(const FetchRequest& request, Shape shape);
  StoredObjectRef makeObject(int entityIndex, std::int64_t row);
  StoredObjectRef liveObject(ObjectID id) const;
  void registerObject(const StoredObjectRef& object);
  void didChange(StoredObject& object);
  void fulfill(const StoredObject& object);
  void sweepIdentityMap();

  std::shared_ptr<Coordinator> coordinator_;
  std::shared_ptr<std::recursive_mutex> lock_;
  std::shared_ptr<const Model> model_;
  // SQL that depends only on the entity, made once.
  struct EntitySql {
    std::string columns;  // every attribute's column, quoted, comma-separated
    std::string insert;
    std::string update;  // every column, so that one statement serves every change
    std::string fulfill;
  };
  std::vector<EntitySql> sql_;
  // The SELECT of each request shape fetched so far (guarded by *lock_).
  std::unordered_map<std::uint64_t, std::string> fetchSql_;

  // Everything below is guarded by *lock_.
  std::unordered_map<ObjectID, std::weak_ptr<StoredObject>, KeyHash> identities_;
  std::size_t sweepAt_ = 1024;
  std::int64_t nextTemporaryRow_ = -1;
  std::vector<StoredObjectRef> inserted_;
  std::vector<StoredObjectRef> updated_;
  std::vector<ObjectID> deleted_;
  std::unordered_set<ObjectID, KeyHash> deletedSet_;
  // A write transaction opened by performWriting, which the next save ends.
  bool writing_ = false;
};

}  // namespace fm::store
