#pragma once

// A record's row as SQLite gave it, kept as bytes before any value is made of it. A load of many
// records (the places at launch) reads few of them whole soon after: each record's values are
// made from its bytes when it is first read, and a few columns (a sort key, the map's keys) are
// read from them without making the others. The rows of one load lie side by side in pieces of
// a megabyte (PackedRows), each freed when the last of its rows has been made into values: a
// block of its own for every row would leave the heap holed where they were.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace fm::store::detail {

class Statement;
class PackedRow;

// Where the rows of one load are written, piece after piece.
class PackedRows {
 public:
  // The `count` columns from `first` on of the statement's current row; column first + i is
  // attribute i. NULL columns are left out.
  PackedRow read(const Statement& statement, int first, int count);

 private:
  // Pieces grow from the first (a load of a few records takes little) to the largest.
  static constexpr std::size_t kFirstPieceBytes = std::size_t{64} << 10;
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
  std::shared_ptr<std::uint8_t[]> piece_;
  std::size_t used_ = 0, size_ = 0;
};

class PackedRow {
 public:
  PackedRow() = default;

  explicit operator bool() const { return block_ != nullptr; }
  // Where the row's bytes begin (for a prefetch), or nullptr.
  const void* data() const { return block_; }

  // The attribute's value as the statement's column gives it (absent for NULL).
  Value valueAt(int attribute) const;
  // The attribute's text, when it holds one.
  bool textAt(int attribute, std::string_view& text) const;
  // Every value, by attribute position, as a record keeps them.
  std::vector<std::pair<int, Value>> values() const;
  static constexpr std::uint8_t kTextType = 3;  // SQLite's type of a text column
  // Calls text(attribute, view) for every text column of an attribute below `limit`, by
  // attribute position, no value made.
  template <class F>
  void forEachText(std::size_t limit, F&& text) const {
    if (!block_) return;
    const auto* entries = reinterpret_cast<const Entry*>(block_);
    const std::uint8_t* at = block_ + count_ * sizeof(Entry);
    for (std::uint32_t i = 0; i < count_ && entries[i].attribute < limit; ++i) {
      if (entries[i].type == kTextType)
        text(static_cast<int>(entries[i].attribute),
             std::string_view(reinterpret_cast<const char*>(at), entries[i].length));
      at += entries[i].length;
    }
  }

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

  friend class PackedRows;

  std::uint32_t count_ = 0;
  // count_ entries, then each entry's bytes in turn, inside the piece that piece_ keeps.
  const std::uint8_t* block_ = nullptr;
  std::shared_ptr<std::uint8_t[]> piece_;
};

}  // namespace fm::store::detail
