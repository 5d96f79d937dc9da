#include "platform/foundation/compact_value.h"

#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fm {

namespace {

// Keys worth sharing are the server's field names: short and few. A reply whose keys are data
// (ids as keys, long texts) must not grow the table without bound, so it stops taking keys at a
// fixed size and those keys stay in their reply's arena.
constexpr std::size_t kInternedKeyMaxBytes = 48;
constexpr std::size_t kInternedKeysMax = 8192;

class KeyTable {
 public:
  const char* intern(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    if (index_.size() >= kInternedKeysMax) return nullptr;
    const std::string& kept = keys_.emplace_back(key);
    index_.emplace(std::string_view(kept), kept.c_str());
    return kept.c_str();
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> keys_;  // stable addresses
  std::unordered_map<std::string_view, const char*> index_;
};

KeyTable& sharedKeys() {
  static KeyTable* table = new KeyTable();  // outlives every thread that holds a key
  return *table;
}

// Each thread asks the shared table once per key, and remembers the answers in a small
// direct-mapped cache: a reply repeats the same few dozen keys for every record, and hashing
// each of them in full was a quarter of the conversion. An entry is recognised by the key's
// length and its first and last 8 bytes, which for keys up to 16 bytes is the whole key.
struct LocalKeys {
  struct Words {
    std::uint64_t head = 0, tail = 0;
    std::size_t length = 0;
    friend bool operator==(const Words&, const Words&) = default;
  };
  struct Entry {
    Words words;
    const char* key = nullptr;
  };
  static constexpr std::size_t kEntries = 512;
  std::array<Entry, kEntries> entries{};

  static Words wordsOf(std::string_view key) {
    Words w;
    w.length = key.size();
    if (key.size() >= 8) {
      std::memcpy(&w.head, key.data(), 8);
      std::memcpy(&w.tail, key.data() + key.size() - 8, 8);
    } else {
      std::memcpy(&w.head, key.data(), key.size());
    }
    return w;
  }
  static std::size_t slot(const Words& w) {
    std::uint64_t h = (w.head * 0x9E3779B97F4A7C15ull) ^ ((w.tail + w.length) * 0xC2B2AE3D27D4EB4Full);
    return static_cast<std::size_t>((h ^ (h >> 29)) % kEntries);
  }
};

}  // namespace

const char* internKey(std::string_view key) {
  if (key.size() > kInternedKeyMaxBytes) return nullptr;
  thread_local LocalKeys local;
  LocalKeys::Words words = LocalKeys::wordsOf(key);
  LocalKeys::Entry& entry = local.entries[LocalKeys::slot(words)];
  if (entry.key != nullptr && entry.words == words &&
      (key.size() <= 16 || std::memcmp(entry.key + 8, key.data() + 8, key.size() - 16) == 0))
    return entry.key;
  const char* interned = sharedKeys().intern(key);
  if (interned != nullptr) entry = {words, interned};
  return interned;
}

const CompactNode* CompactNode::find(std::string_view key) const {
  if (kind != Kind::Dict) return nullptr;
  const CompactField* f = fields();
  for (std::uint32_t i = 0; i < container->count; ++i)
    if (f[i].key.view() == key) return &f[i].value;
  return nullptr;
}

Value toValue(const CompactNode& node) {
  using Kind = CompactNode::Kind;
  switch (node.kind) {
    case Kind::Null:
      return Value::null();
    case Kind::Bool:
      return Value(node.i != 0);
    case Kind::Int:
      return Value(node.i);
    case Kind::Double:
      return Value(node.d);
    case Kind::String:
      return Value(node.textView());
    case Kind::List: {
      auto list = std::make_shared<List>();
      list->reserve(node.count());
      const CompactNode* items = node.items();
      for (std::size_t i = 0; i < node.count(); ++i) list->push_back(toValue(items[i]));
      return Value(std::move(list));
    }
    case Kind::Dict: {
      std::vector<std::pair<std::string, Value>> items;
      items.reserve(node.count());
      const CompactField* fields = node.fields();
      for (std::size_t i = 0; i < node.count(); ++i)
        items.emplace_back(std::string(fields[i].key.view()), toValue(fields[i].value));
      auto dict = std::make_shared<Dict>();
      dict->assign(std::move(items));
      return Value(std::move(dict));
    }
  }
  return {};
}

Value CompactReply::toValue() const { return fm::toValue(root_); }

}  // namespace fm
