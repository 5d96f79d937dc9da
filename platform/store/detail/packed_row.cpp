#include "platform/store/detail/packed_row.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "platform/store/detail/database.h"

namespace fm::store::detail {

static_assert(PackedRow::kTextType == SQLITE_TEXT);

PackedRow PackedRows::read(const Statement& statement, int first, int count) {
  sqlite3_stmt* stmt = statement.stmt_;
  // Each column asked once; then one block for all of them.
  struct Column {
    int type;
    const void* bytes;
    std::uint32_t length;
    std::uint64_t number;
  };
  constexpr int kOnStack = 96;
  Column onStack[kOnStack];
  std::vector<Column> onHeap;
  Column* columns = onStack;
  if (count > kOnStack) {
    onHeap.resize(static_cast<std::size_t>(count));
    columns = onHeap.data();
  }
  std::uint32_t held = 0;
  std::size_t payload = 0;
  for (int i = 0; i < count; ++i) {
    Column& c = columns[i];
    c.type = sqlite3_column_type(stmt, first + i);
    switch (c.type) {
      case SQLITE_NULL:
        continue;
      case SQLITE_INTEGER: {
        const std::int64_t v = sqlite3_column_int64(stmt, first + i);
        std::memcpy(&c.number, &v, 8);
        c.length = 8;
        break;
      }
      case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, first + i);
        std::memcpy(&c.number, &v, 8);
        c.length = 8;
        break;
      }
      case SQLITE_TEXT:
        // Asked as text first, so that the length is the text's (SQLite's rule).
        c.bytes = sqlite3_column_text(stmt, first + i);
        c.length = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, first + i));
        break;
      default:
        c.bytes = sqlite3_column_blob(stmt, first + i);
        c.length = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, first + i));
        break;
    }
    payload += c.length;
    ++held;
  }
  using Entry = PackedRow::Entry;
  // Entries stay aligned to their size.
  const std::size_t need = (held * sizeof(Entry) + payload + alignof(Entry) - 1) & ~(alignof(Entry) - 1);
  if (!piece_ || size_ - used_ < need) {
    size_ = std::max(piece_ ? std::min(size_ * 2, kPieceBytes) : kFirstPieceBytes, need);
    piece_ = std::make_shared_for_overwrite<std::uint8_t[]>(size_);
    used_ = 0;
  }
  std::uint8_t* block = piece_.get() + used_;
  used_ += need;
  PackedRow row;
  row.count_ = held;
  row.block_ = block;
  row.piece_ = piece_;
  auto* entry = reinterpret_cast<Entry*>(block);
  std::uint8_t* bytes = block + held * sizeof(Entry);
  for (int i = 0; i < count; ++i) {
    const Column& c = columns[i];
    if (c.type == SQLITE_NULL) continue;
    const Entry e{static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(c.type), 0, c.length};
    std::memcpy(static_cast<void*>(entry++), &e, sizeof e);
    if (c.type == SQLITE_INTEGER || c.type == SQLITE_FLOAT)
      std::memcpy(bytes, &c.number, 8);
    else if (c.length > 0)
      std::memcpy(bytes, c.bytes, c.length);
    bytes += c.length;
  }
  return row;
}

const PackedRow::Entry* PackedRow::find(int attribute, const std::uint8_t*& bytes) const {
  if (!block_) return nullptr;
  const auto* entries = reinterpret_cast<const Entry*>(block_);
  const std::uint8_t* at = block_ + count_ * sizeof(Entry);
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (entries[i].attribute == attribute) {
      bytes = at;
      return &entries[i];
    }
    if (entries[i].attribute > attribute) break;
    at += entries[i].length;
  }
  return nullptr;
}

Value PackedRow::make(const Entry& entry, const std::uint8_t* bytes) {
  switch (entry.type) {
    case SQLITE_INTEGER: {
      std::int64_t v;
      std::memcpy(&v, bytes, 8);
      return Value(static_cast<long long>(v));
    }
    case SQLITE_FLOAT: {
      double v;
      std::memcpy(&v, bytes, 8);
      return Value(v);
    }
    case SQLITE_TEXT:
      return Value(std::string_view(reinterpret_cast<const char*>(bytes), entry.length));
    default:
      return Value(Bytes(bytes, bytes + entry.length));
  }
}

Value PackedRow::valueAt(int attribute) const {
  const std::uint8_t* bytes = nullptr;
  const Entry* entry = find(attribute, bytes);
  return entry ? make(*entry, bytes) : Value();
}

bool PackedRow::textAt(int attribute, std::string_view& text) const {
  const std::uint8_t* bytes = nullptr;
  const Entry* entry = find(attribute, bytes);
  if (!entry || entry->type != SQLITE_TEXT) return false;
  text = std::string_view(reinterpret_cast<const char*>(bytes), entry->length);
  return true;
}

std::vector<std::pair<int, Value>> PackedRow::values() const {
  std::vector<std::pair<int, Value>> out;
  if (!block_) return out;
  out.reserve(count_);
  const auto* entries = reinterpret_cast<const Entry*>(block_);
  const std::uint8_t* at = block_ + count_ * sizeof(Entry);
  for (std::uint32_t i = 0; i < count_; ++i) {
    out.emplace_back(entries[i].attribute, make(entries[i], at));
    at += entries[i].length;
  }
  return out;
}

}  // namespace fm::store::detail
