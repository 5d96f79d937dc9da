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
#include "platform/store/detail/packed_row.h"
#include "platform/store/model.h"

namespace fm::store {

class Context;
class StoredKeyColumns;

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
  void visitTextKeys(KeyReader& reader, TextVisitor visit) const override;
  // Every attribute that holds a value, as a new dictionary.
  Value dictionary() const;
  // Makes the record's values now (a record fetched in bulk keeps its row as read, each read
  // answered from it, until it is written or asked for all its values at once; a fault reads
  // its row from the store).
  void fireFault() const;

  // Writes an attribute. Absent and null clear it. A value is kept in the attribute's type:
  // numbers convert between integer and floating point, a text that is a whole number fits an
  // integer attribute, numbers and booleans fit a text attribute as their decimal text, and a
  // boolean fits a JSON-scalar attribute as 0 or 1. Anything else — a list, a dictionary, data
  // outside a data attribute, a key that is not an attribute — is refused with an error and
  // changes nothing. A text of a parsed reply is kept as a copy of its own: a record outlives
  // its reply, which it would otherwise keep whole.
  Status setValue(std::string_view key, const Value& value);

 private:
  friend class Context;
  friend class StoredKeyColumns;

  Value valueAtLocked(int index) const;
  // The same without making the record's other values (from its packed row, when it has one):
  // what a fetch reads of many records, a sort key or the keys copied into a key table.
  Value peekLocked(int index) const;
  // After every change of values_: the copy of them kept in a key table follows.
  void copyToColumnsLocked() const;
  const std::vector<int>& positionsFor(KeyReader& reader) const;
  void setLoadedLocked(std::vector<std::pair<int, Value>> values);
  // Loaded, its values to be made from the row when the record is first read.
  void setPackedLocked(detail::PackedRow row);
  // Makes values_ whole: from the packed row, or from the store for a fault.
  void fireFaultLocked() const;
  // Reads a fault's row from the store (a packed row stays packed).
  void fulfillLocked() const;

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
  // Only the attributes that hold a value, sorted by attribute position; empty while the values
  // are still in packed_.
  mutable std::vector<std::pair<int, Value>> values_;
  mutable detail::PackedRow packed_;
  bool changed_ = false;  // written since the last save
  // The key table holding a copy of some of the values (at most one), and the record's row in
  // it.
  std::shared_ptr<StoredKeyColumns> columns_;
  std::size_t columnsSlot_ = 0;
};

// A copy of a few attributes of many records of one entity, one row per record in one table,
// updated under the store's lock with every change of a record's values (a write, a fetch that
// reads the row again, a fault fulfilled). Made by Context::keyColumns.
class StoredKeyColumns final : public KeyColumns {
 public:
  StoredKeyColumns(std::shared_ptr<std::recursive_mutex> lock, std::shared_ptr<const Model> model,
                   const Entity* entity, std::vector<std::string> keys);

  void visitHeld(const std::vector<Value>& records, const KeyReader& reader, RowVisitor visit,
                 std::vector<std::size_t>& missed) const override;

 private:
  friend class Context;
  friend class StoredObject;

  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
  // A slot not placed yet whose record has been staged again since.
  static constexpr std::size_t kLeftSlot = static_cast<std::size_t>(-2);
  // Rows are made in two steps, so that a fetch copies each record's values while they are at
  // hand, in the order it reads them, and places the copies in the order it returns them:
  // stageLocked copies a record into a new slot (and makes the table the one that follows it),
  // placeLocked puts a slot's copy at a row. addLocked does both for a record (of another
  // store or entity: a row that is never current). Then the staging is dropped.
  void sizeLocked(std::size_t rows);
  std::size_t stageLocked(const std::shared_ptr<StoredKeyColumns>& self, const std::shared_ptr<StoredObject>& object);
  void placeLocked(std::size_t row, std::size_t slot);
  void addLocked(const std::shared_ptr<StoredKeyColumns>& self, const std::shared_ptr<StoredObject>& object,
                 std::size_t row);
  void endStagingLocked();
  void copyRowLocked(std::size_t slot, const StoredObject& object);
  void copyValuesLocked(Value* cells, const StoredObject& object);
  // The text, or the copy of it kept for the key (see sharedTexts_).
  const Value& sharedText(std::size_t key, const Value& text);
  Value sharedText(std::size_t key, std::string_view text);

  std::shared_ptr<std::recursive_mutex> lock_;
  std::shared_ptr<const Model> model_;  // keeps entity_ valid
  const Entity* entity_;
  std::vector<std::string> keys_;
  std::vector<int> positions_;  // each key's attribute position, -1 when it is none

  // Everything below is guarded by *lock_.
  // Which record each row copies (weak, so that no other record can take its place unseen).
  std::vector<std::weak_ptr<const Object>> objects_;
  std::vector<Value> cells_;  // row after row, one cell per key
  // Per key, the few different texts met so far, each kept once: every row's copy of a text
  // that many records share (a type's name) is the same one, read from one place in memory.
  // A key with more different texts than that (coordinates) is not looked up any more.
  static constexpr std::size_t kSharedTexts = 16;
  std::vector<std::vector<Value>> sharedTexts_;
  std::vector<char> manyTexts_;
  // Whether the row is the record's current copy (not when the record has been given to a
  // newer table, which alone follows its changes from then on).
  std::vector<char> current_;
  std::vector<std::size_t> slotRow_;  // each slot's row (kNoRow until placed)
  std::vector<std::weak_ptr<const Object>> stagedObjects_;
  std::vector<Value> stagedCells_;
};

using StoredObjectRef = std::shared_ptr<StoredObject>;

// A value made to fit an attribute's type, or an error saying why it does not.
Result<Value> coerceForAttribute(const Attribute& attribute, const Value& value);

}  // namespace fm::store
