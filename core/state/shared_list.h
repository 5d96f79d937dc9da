#pragma once

// A process-wide list that several queues touch. Every operation holds the list's own lock for its
// whole length; readers that filter or iterate take a snapshot, a consistent copy of the elements
// at one moment, and work on that without holding the lock.
//
// The elements are fm::Values: records shared by reference. Writers replace elements rather than
// change a shared dictionary in place.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/foundation/key_reader.h"
#include "platform/foundation/value.h"

namespace tk {

class SharedList {
 public:
  SharedList() = default;
  SharedList(const SharedList&) = delete;
  SharedList& operator=(const SharedList&) = delete;

  void append(fm::Value v);
  void append(const std::vector<fm::Value>& values);  // all at once, in order
  void removeLast();                                  // nothing when empty
  // Removes the last element when there is one, then appends `v`, as one step (a list that
  // holds at most one current value).
  void replaceLast(fm::Value v);
  // The last element, removed as one step; nothing when empty.
  std::optional<fm::Value> takeLast();
  void removeAll();
  // Removes every element equal to `v`; how many went.
  std::size_t remove(const fm::Value& v);
  // Removes every element the predicate picks; how many went. The predicate runs under the lock
  // and must not touch this list.
  std::size_t removeIf(const std::function<bool(const fm::Value&)>& pick);

  std::size_t count() const;
  bool isEmpty() const { return count() == 0; }
  fm::Value at(std::size_t index) const;  // absent when out of range
  fm::Value last() const;                 // absent when empty
  bool contains(const fm::Value& v) const;
  // The first element the predicate picks, or absent. The predicate runs under the lock and must
  // not touch this list.
  fm::Value firstWhere(const std::function<bool(const fm::Value&)>& pick) const;
  std::vector<fm::Value> snapshot() const;
  // Calls `read` with the elements, under the lock: a pass over every element that keeps only
  // a few, without copying them all first. `read` must not touch this list.
  void read(const std::function<void(const std::vector<fm::Value>&)>& read) const;
  // A copy of a few keys of the elements, kept beside the list by whoever loaded them and
  // answering only for the elements it still holds as they are (null: none; removeAll drops it).
  void setKeyColumns(std::shared_ptr<const fm::KeyColumns> columns);
  std::shared_ptr<const fm::KeyColumns> keyColumns() const;
  // Moves on with every change (even one that leaves the list as it was), so a reader can tell
  // cheaply that nothing changed since it last looked.
  std::uint64_t version() const;

 private:
  mutable std::mutex mutex_;
  std::vector<fm::Value> items_;
  std::uint64_t version_ = 0;
  std::shared_ptr<const fm::KeyColumns> keyColumns_;
};

}  // namespace tk
