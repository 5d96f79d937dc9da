#pragma once

// The same few keys read from many records, each kind of record resolving the keys once (a
// stored record by its entity's attribute positions) instead of looking every key up again in
// every record. What each key gives is exactly what record[key] gives.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/foundation/value.h"

namespace fm {

class KeyReader;

// Called with each key's position in the reader and its value (absent when the record has
// none). The value lives only for the call.
struct KeyVisitor {
  void (*call)(void* context, std::size_t key, const Value& value);
  void* context;
  void operator()(std::size_t key, const Value& value) const { call(context, key, value); }
};

// Called with a key's position in the reader and its text, for the keys whose value is a text.
// The text lives only for the call.
struct TextVisitor {
  void (*call)(void* context, std::size_t key, std::string_view text);
  void* context;
  void operator()(std::size_t key, std::string_view text) const { call(context, key, text); }
};

// Called by KeyColumns with the record's position in the list, the key's in the reader and
// the value.
struct RowVisitor {
  void (*call)(void* context, std::size_t record, std::size_t key, const Value& value);
  void* context;
  void operator()(std::size_t record, std::size_t key, const Value& value) const { call(context, record, key, value); }
};

// A copy of a few keys of a list of records in one table, kept by the records' owner in step
// with every change of them: reading those keys of many records then reads one table in order
// instead of every record where it happens to lie in memory.
class KeyColumns {
 public:
  virtual ~KeyColumns() = default;
  // Calls visit(i, k, records[i][reader.keys()[k]]) for every key of every record i it holds a
  // current copy of, in order, and appends the position of every other record to `missed`.
  virtual void visitHeld(const std::vector<Value>& records, const KeyReader& reader, RowVisitor visit,
                         std::vector<std::size_t>& missed) const = 0;
};

// An object that can answer a reader's keys at once (stored records are).
class ManyKeysObject : public Object {
 public:
  // Calls `visit` once for every key of the reader, in the reader's order, with
  // valueForKey(key) — without copying the values, so `visit` must not touch the record.
  virtual void visitKeys(KeyReader& reader, KeyVisitor visit) const = 0;
  // Asks the processor to fetch what visitKeys will read (a hint: it reads nothing).
  virtual void prefetchKeys(KeyReader& /*reader*/) const {}
  // Calls `visit` for every key of the reader whose value is a text, with the text where the
  // record holds it, in no particular order (a key named twice in the reader may be visited once); `visit`
  // must not touch the record. A search reads this way: no value is made.
  virtual void visitTextKeys(KeyReader& reader, TextVisitor visit) const;
};

// Not shared between threads: it learns each kind of record as it meets it.
class KeyReader {
 public:
  explicit KeyReader(std::vector<std::string> keys) : keys_(std::move(keys)) {}

  const std::vector<std::string>& keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }

  // Calls visit(k, record[keys()[k]]) for every key, in order. A stored record answers under
  // its store's lock: `visit` must not touch the store.
  template <class Visit>
  void visit(const Value& record, Visit&& visit) {
    using F = std::remove_reference_t<Visit>;
    visitRecord(record, KeyVisitor{[](void* f, std::size_t k, const Value& v) { (*static_cast<F*>(f))(k, v); },
                                   const_cast<void*>(static_cast<const void*>(&visit))});
  }

  // Calls visit(k, text) for every key whose value in the record is a text (see
  // ManyKeysObject::visitTextKeys: in no particular order).
  template <class Visit>
  void visitTexts(const Value& record, Visit&& visit) {
    using F = std::remove_reference_t<Visit>;
    visitRecordTexts(record, TextVisitor{[](void* f, std::size_t k, std::string_view t) { (*static_cast<F*>(f))(k, t); },
                                         const_cast<void*>(static_cast<const void*>(&visit))});
  }

  // Asks the processor to fetch what reading records a little after `i` will need, for a loop
  // over `records` that reads one at a time (visitEach does so itself).
  void prefetchAhead(const std::vector<Value>& records, std::size_t i) {
    if (i + 2 * kAhead < records.size()) prefetch(records[i + 2 * kAhead]);
    if (i + kAhead < records.size()) prefetchHeld(records[i + kAhead]);
  }

  // Every record of `records`, as visit(i, k, value) for record i and key k, the keys of one
  // record one after the other. With `columns` (a copy kept beside the list), the records it
  // answers for come first, from the copy, and the others after, in order. Records are fetched
  // from memory a few ahead of the one being read, so that reading many of them does not wait
  // for each one in turn.
  template <class Visit>
  void visitEach(const std::vector<Value>& records, Visit&& visit, const KeyColumns* columns = nullptr) {
    if (!columns) {
      visitSome(records, nullptr, records.size(), visit);
      return;
    }
    using F = std::remove_reference_t<Visit>;
    std::vector<std::size_t> missed;
    columns->visitHeld(records, *this,
                       RowVisitor{[](void* f, std::size_t i, std::size_t k, const Value& v) { (*static_cast<F*>(f))(i, k, v); },
                                  const_cast<void*>(static_cast<const void*>(&visit))},
                       missed);
    visitSome(records, missed.data(), missed.size(), visit);
  }

  // For records of one kind: the keys resolved to the kind's own positions by `resolve`
  // (called once per key, the first time the kind is met). `kind` is the address that tells
  // the kind apart; `owner` keeps it alive for as long as the reader remembers it.
  template <class Resolve>
  const std::vector<int>& resolved(const std::shared_ptr<const void>& owner, const void* kind, Resolve&& resolve) {
    for (const Kind& k : kinds_)
      if (k.kind == kind) return k.positions;
    Kind k{owner, kind, {}, {}};
    k.positions.reserve(keys_.size());
    for (const std::string& key : keys_) k.positions.push_back(resolve(key));
    kinds_.push_back(std::move(k));
    return kinds_.back().positions;
  }

  // For a kind already met through `resolved`: at each of its positions, the first key of the
  // reader resolved to it, or -1.
  const std::vector<int>& keysByPosition(const void* kind) {
    for (Kind& k : kinds_) {
      if (k.kind != kind) continue;
      if (k.keyAt.empty()) {
        int highest = -1;
        for (int p : k.positions) highest = std::max(highest, p);
        k.keyAt.assign(static_cast<std::size_t>(highest + 1), -1);
        for (std::size_t key = k.positions.size(); key-- > 0;)
          if (k.positions[key] >= 0) k.keyAt[static_cast<std::size_t>(k.positions[key])] = static_cast<int>(key);
      }
      return k.keyAt;
    }
    static const std::vector<int> kNone;
    return kNone;
  }

 private:
  // The records at `which` (all of them when null), `n` of them.
  template <class Visit>
  void visitSome(const std::vector<Value>& records, const std::size_t* which, std::size_t n, Visit& visit) {
    auto at = [which](std::size_t j) { return which ? which[j] : j; };
    for (std::size_t j = 0; j < n; ++j) {
      if (j + 2 * kAhead < n) prefetch(records[at(j + 2 * kAhead)]);
      if (j + kAhead < n) prefetchHeld(records[at(j + kAhead)]);
      const std::size_t i = at(j);
      this->visit(records[i], [&](std::size_t k, const Value& v) { visit(i, k, v); });
    }
  }
  // Two steps ahead: first the record itself, then (its class now at hand) what it holds.
  static constexpr std::size_t kAhead = 4;
  void visitRecord(const Value& record, KeyVisitor visit);
  void visitRecordTexts(const Value& record, TextVisitor visit);
  // The record as an object answering many keys, or nullptr.
  const ManyKeysObject* manyKeys(const Value& record);
  void prefetchHeld(const Value& record) {
    if (record.isDict()) {
      if (const Dict* dict = record.dictRef()) prefetchDict(*dict);
    } else if (const ManyKeysObject* many = manyKeys(record)) {
      many->prefetchKeys(*this);
    }
  }
  static void prefetch(const Value& record) {
    const char* held = record.isObject() ? reinterpret_cast<const char*>(record.objectRef().get())
                       : record.isDict() ? reinterpret_cast<const char*>(record.dictRef())
                                         : nullptr;
    if (!held) return;
    __builtin_prefetch(held);
    __builtin_prefetch(held + 64);
    __builtin_prefetch(held + 128);
  }
  void prefetchDict(const Dict& dict) const;

  struct Kind {
    std::shared_ptr<const void> owner;
    const void* kind;
    std::vector<int> positions;
    std::vector<int> keyAt;  // see keysByPosition
  };
  std::vector<std::string> keys_;
  std::vector<Kind> kinds_;
  // Larger dictionaries are searched by their own (hashed) look-up.
  static constexpr std::size_t kScannedDictionary = 32;
  // Where each key stood in the last dictionary that held it: dictionaries of one kind of
  // record mostly share their order of keys.
  std::vector<std::size_t> dictPlaces_ = std::vector<std::size_t>(keys_.size(), 0);
  // The last class of object found to answer many keys (records mostly come in one class).
  const std::type_info* manyKeysClass_ = nullptr;
};

}  // namespace fm
