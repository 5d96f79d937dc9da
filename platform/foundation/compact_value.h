#pragma once

// A parsed reply as a compact tree: 16-byte nodes, objects as arrays of {key, node}, every text,
// list and dictionary carved out of the reply's own arena (reply_arena.h), keys shared between
// replies. It is the layout `Value` is moving to; for now it stands beside it, reachable through
// json::parsePooled and turned into ordinary values by toValue().
//
// Containers are reached through a header, so that a container that grows after parsing can
// move its elements to the heap behind the same header and every holder sees the change (not
// done yet: a parsed tree is read-only).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/reply_arena.h"
#include "platform/foundation/result.h"
#include "platform/foundation/value.h"

namespace fm {

struct CompactField;
struct CompactHeader;

struct CompactNode {
  enum class Kind : std::uint8_t { Null, Bool, Int, Double, String, List, Dict };

  // A text of up to 8 bytes sits in the node itself (ids, numbers as texts, dates, short names).
  static constexpr std::uint8_t kInlineText = 1;
  static constexpr std::size_t kInlineBytes = 8;

  Kind kind = Kind::Null;
  std::uint8_t flags = 0;
  std::uint16_t spare = 0;
  std::uint32_t length = 0;  // bytes of a text
  union {
    long long i = 0;
    double d;
    const char* text;
    CompactHeader* container;
    char inlineText[kInlineBytes];
  };

  // Valid while the node stays where it is (nodes inside a reply never move).
  std::string_view textView() const {
    if (kind != Kind::String) return {};
    return {(flags & kInlineText) != 0 ? inlineText : text, length};
  }
  std::size_t count() const;
  const CompactNode* at(std::size_t index) const;       // nullptr when out of range or not a list
  const CompactNode* find(std::string_view key) const;  // nullptr when absent or not a dictionary
  const CompactField* fields() const;
  const CompactNode* items() const;
};
static_assert(sizeof(CompactNode) == 16);

// Where a list's nodes or a dictionary's fields are.
struct CompactHeader {
  std::uint32_t count;
  std::uint32_t capacity;
  void* items;
};

// A key: shared between replies (interned) when it is short and the table has room, otherwise a
// copy in the reply's arena. Interned keys are equal exactly when their pointers are.
struct CompactKey {
  const char* data;
  std::uint32_t length;
  std::uint32_t interned;
  std::string_view view() const { return {data, length}; }
};

struct CompactField {
  CompactKey key;
  CompactNode value;
};
static_assert(sizeof(CompactField) == 32);

inline std::size_t CompactNode::count() const {
  return (kind == Kind::List || kind == Kind::Dict) ? container->count : 0;
}
inline const CompactField* CompactNode::fields() const {
  return kind == Kind::Dict ? static_cast<const CompactField*>(container->items) : nullptr;
}
inline const CompactNode* CompactNode::items() const {
  return kind == Kind::List ? static_cast<const CompactNode*>(container->items) : nullptr;
}
inline const CompactNode* CompactNode::at(std::size_t index) const {
  return kind == Kind::List && index < container->count ? items() + index : nullptr;
}

// The shared key table: the key's interned copy, or nothing when the key is too long or the
// table is full (then the caller keeps its own copy). Safe from any thread; interned keys live
// as long as the process.
const char* internKey(std::string_view key);

// A parsed reply: its root and the arena that holds the tree.
class CompactReply {
 public:
  CompactReply() = default;
  CompactReply(ArenaRef arena, CompactNode root) : arena_(std::move(arena)), root_(root) {}
  const CompactNode& root() const { return root_; }
  const ArenaRef& arena() const { return arena_; }
  // The same tree as ordinary values (json::parse's result for the same text).
  Value toValue() const;

 private:
  ArenaRef arena_;
  CompactNode root_;
};

Value toValue(const CompactNode& node);

namespace json {
// As json::parse (same errors, same big-integer and byte-order-mark handling, a repeated key
// keeps its first place and its last value), into a compact tree.
Result<CompactReply> parsePooled(std::string_view text);
}  // namespace json

}  // namespace fm
