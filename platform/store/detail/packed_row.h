#pragma once

// A record's row as SQLite gave it, kept in one block before any value is made of it. A load
// of many records (the places at launch) reads few of them whole soon after: each record's
// values are made from its block when it is first read, and a few columns (a sort key, the
// map's keys) are read from the block without making the others.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace fm::store::detail {

class Statement;

class PackedRow {
 public:
  PackedRow() = default;

  // The `count` columns from `first` on of the statement's current row; column first + i is
  // attribute i. NULL columns are left out.
  static PackedRow read(const Statement& statement, int first, int count);

  explicit operator bool() const { return block_ != nullptr; }

  // The attribute's value as the statement's column gives it (absent for NULL).
  Value valueAt(int attribute) const;
  // The attribute's text, when it holds one.
  bool textAt(int attribute, std::string_view& text) const;
  // Every value, by attribute position, as a record keeps them.
  std::vector<std::pair<int, Value>> values() const;

 private:
  // One column: its attribute, its SQLite type and the length of its bytes (integers and
  // floating-point numbers take 8).
  struct Entry {
    std::uint16_t attribute;
    std::uint8_t type;
    std::uint8_t unused;
    std::uint32_t length;
  };
  // The entry of an attribute and where its bytes begin, or nullptr.
  const Entry* find(int attribute, const std::uint8_t*& bytes) const;
  static Value make(const Entry& entry, const std::uint8_t* bytes);

  std::uint32_t count_ = 0;
  // count_ entries, then each entry's bytes in turn.
  std::unique_ptr<std::uint8_t[]> block_;
};

}  // namespace fm::store::detail
