#pragma once

// A record of the store: an object of one entity, read by key like a dictionary. The context
// that fetched it keeps it unique, so every holder of a record sees the same object and its
// changes. Its values are read and written under the store's lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/key_reader.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "platform/store/model.h"

namespace fm::store {

class Context;

// Which record: its entity (by position in the model) and its row. A record inserted and not
// yet saved has a temporary, negative row.
struct ObjectID {
  int entity = -1;
  std::int64_t row = 0;
  bool isTemporary() const { return row < 0; }
  bool isValid() const { return entity >= 0 && row != 0; }
  friend bool operator==(const ObjectID&, const ObjectID&) = default;
};

// What a context hands to an entity's factory; opaque to everyone else.
struct ObjectSeed {
  std::shared_ptr<const Model> model;
  const Entity* entity = nullptr;
  int entityIndex = -1;
  std::shared_ptr<std::recursive_mutex> lock;
  std::weak_ptr<Context> context;
};

class StoredObject : public ManyKeysObject {
 public:
  explicit StoredObject(const ObjectSeed& seed);

  const Entity& entity() const { return *entity_; }
  ObjectID objectID() const;
  bool isDeleted() const;

  // The attribute's value; absent for an attribute without a value and for a key that is not
  // an attribute, as a dictionary answers.
  Value valueForKey(std::string_view key) const override;
  // The attributes that hold a value, in the model's order.
  std::vector<std::string> keys() const override;
  // The reader's keys under one lock, each resolved once per entity.
  void visitKeys(KeyReader& reader, KeyVisitor visit) const override;
  void prefetchKeys(KeyReader& reader) const override;
  // Every attribute that holds a value, as a new dictionary.
  Value dictionary() const;

  // Writes an attribute. Absent and null clear it. A value is kept in the attribute's type:
  // numbers convert between integer and floating point, a text that is a whole number fits an
  // integer attribute, numbers and booleans fit a text attribute as their decimal text, and a
  // boolean fits a JSON-scalar attribute as 0 or 1. Anything else — a list, a dictionary, data
  // outside a data attribute, a key that is not an attribute — is refused with an error and
  // changes nothing.
  Status setValue(std::string_view key, const Value& value);

 private:
  friend class Context;

  Value valueAtLocked(int index) const;
  const std::vector<int>& positionsFor(KeyReader& reader) const;
  void setLoadedLocked(std::vector<std::pair<int, Value>> values);
  void fireFaultLocked() const;

  std::shared_ptr<const Model> model_;  // keeps entity_ valid for as long as the record lives
  const Entity* entity_;
  int entityIndex_;
  std::shared_ptr<std::recursive_mutex> lock_;
  std::weak_ptr<Context> context_;

  // Everything below is guarded by *lock_.
  std::int64_t row_ = 0;
  mutable bool fault_ = false;
  bool deleted_ = false;
  bool pendingInsert_ = false;
  bool pendingUpdate_ = false;
  // Only the attributes that hold a value, sorted by attribute position.
  mutable std::vector<std::pair<int, Value>> values_;
  bool changed_ = false;  // written since the last save
};

using StoredObjectRef = std::shared_ptr<StoredObject>;

// A value made to fit an attribute's type, or an error saying why it does not.
Result<Value> coerceForAttribute(const Attribute& attribute, const Value& value);

}  // namespace fm::store
