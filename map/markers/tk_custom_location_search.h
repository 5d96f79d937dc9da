#pragma once

// The filtered contents of the places list and the members list, by the place finder's types
// and the shared search text. Unlike the map, the lists compare texts case-sensitively.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/state/shared_list.h"
#include "platform/foundation/value.h"

namespace tk {

// The rows a list shows: either a process-wide list itself (what is appended to it later shows
// at the next read) or a list of its own, fixed when it was made.
class SearchResult {
 public:
  explicit SearchResult(std::vector<fm::Value> rows = {})
      : own_(std::make_shared<const std::vector<fm::Value>>(std::move(rows))) {}
  static SearchResult itself(SharedList& list) {
    SearchResult r;
    r.shared_ = &list;
    r.own_.reset();
    return r;
  }

  // Whether these rows are `list` itself rather than a copy.
  bool isList(const SharedList& list) const { return shared_ == &list; }
  bool isShared() const { return shared_ != nullptr; }
  std::size_t count() const { return shared_ ? shared_->count() : own_->size(); }
  // Absent when out of range.
  fm::Value at(std::size_t index) const {
    if (shared_) return shared_->at(index);
    return index < own_->size() ? (*own_)[index] : fm::Value();
  }
  std::vector<fm::Value> snapshot() const { return shared_ ? shared_->snapshot() : *own_; }

 private:
  SharedList* shared_ = nullptr;
  std::shared_ptr<const std::vector<fm::Value>> own_;
};

class TKCustomLocationSearch {
 public:
  TKCustomLocationSearch() = delete;
  // The places that pass the selected types and the search text (in "name" or
  // "informatii_generale"), in list order; the places list itself when neither is set.
  static SearchResult searchLocations();
  // The members whose "nume" contains the search text (all of them without one), in list
  // order, as a new list; the members list itself only when there is no text and it is empty.
  static SearchResult searchFriends();

  // The current search text: the last element of the shared search list, or "" for none.
  static std::string currentSearchText();
};

}  // namespace tk
