#pragma once

// The same few keys read from many records, each kind of record resolving the keys once (a
// stored record by its entity's attribute positions) instead of looking every key up again in
// every record. What each key gives is exactly what record[key] gives.

#include <memory>
#include <string>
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

// An object that can answer a reader's keys at once (stored records are).
class ManyKeysObject : public Object {
 public:
  // Calls `visit` once for every key of the reader, in the reader's order, with
  // valueForKey(key) — without copying the values, so `visit` must not touch the record.
  virtual void visitKeys(KeyReader& reader, KeyVisitor visit) const = 0;
  // Asks the processor to fetch what visitKeys will read (a hint: it reads nothing).
  virtual void prefetchKeys(KeyReader& /*reader*/) const {}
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

  // Every record of `records` in turn, as visit(i, k, value) for record i and key k. Records
  // are fetched from memory a few ahead of the one being read, so that reading many of them
  // does not wait for each one in turn.
  template <class Visit>
  void visitEach(const std::vector<Value>& records, Visit&& visit) {
    // Two steps ahead: first the record itself, then (its class now at hand) what it holds.
    constexpr std::size_t kAhead = 4;
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i + 2 * kAhead < n) prefetch(records[i + 2 * kAhead]);
      if (i + kAhead < n) prefetchHeld(records[i + kAhead]);
      this->visit(records[i], [&](std::size_t k, const Value& v) { visit(i, k, v); });
    }
  }

  // For records of one kind: the keys resolved to the kind's own positions by `resolve`
  // (called once per key, the first time the kind is met). `kind` is the address that tells
  // the kind apart; `owner` keeps it alive for as long as the reader remembers it.
  template <class Resolve>
  const std::vector<int>& resolved(const std::shared_ptr<const void>& owner, const void* kind, Resolve&& resolve) {
    for (const Kind& k : kinds_)
      if (k.kind == kind) return k.positions;
    Kind k{owner, kind, {}};
    k.positions.reserve(keys_.size());
    for (const std::string& key : keys_) k.positions.push_back(resolve(key));
    kinds_.push_back(std::move(k));
    return kinds_.back().positions;
  }

 private:
  void visitRecord(const Value& record, KeyVisitor visit);
  // The record as an object answering many keys, or nullptr.
  const ManyKeysObject* manyKeys(const Value& record);
  void prefetchHeld(const Value& record) {
    if (record.isDict()) {
      if (const Dict* dict = record.dictRef().get()) prefetchDict(*dict);
    } else if (const ManyKeysObject* many = manyKeys(record)) {
      many->prefetchKeys(*this);
    }
  }
  static void prefetch(const Value& record) {
    const char* held = record.isObject() ? reinterpret_cast<const char*>(record.objectRef().get())
                       : record.isDict() ? reinterpret_cast<const char*>(record.dictRef().get())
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
