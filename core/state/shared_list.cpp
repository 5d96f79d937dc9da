#include "core/state/shared_list.h"

#include <algorithm>

namespace tk {

void SharedList::append(fm::Value v) {
  std::lock_guard lock(mutex_);
  ++version_;
  items_.push_back(std::move(v));
}

void SharedList::append(const std::vector<fm::Value>& values) {
  std::lock_guard lock(mutex_);
  ++version_;
  items_.insert(items_.end(), values.begin(), values.end());
}

void SharedList::removeLast() {
  std::lock_guard lock(mutex_);
  ++version_;
  if (!items_.empty()) items_.pop_back();
}

void SharedList::replaceLast(fm::Value v) {
  std::lock_guard lock(mutex_);
  ++version_;
  if (!items_.empty()) items_.pop_back();
  items_.push_back(std::move(v));
}

std::optional<fm::Value> SharedList::takeLast() {
  std::lock_guard lock(mutex_);
  ++version_;
  if (items_.empty()) return std::nullopt;
  fm::Value v = std::move(items_.back());
  items_.pop_back();
  return v;
}

void SharedList::removeAll() {
  std::lock_guard lock(mutex_);
  ++version_;
  items_.clear();
  keyColumns_.reset();
}

void SharedList::setKeyColumns(std::shared_ptr<const fm::KeyColumns> columns) {
  std::lock_guard lock(mutex_);
  keyColumns_ = std::move(columns);
}

std::shared_ptr<const fm::KeyColumns> SharedList::keyColumns() const {
  std::lock_guard lock(mutex_);
  return keyColumns_;
}

std::size_t SharedList::remove(const fm::Value& v) {
  return removeIf([&](const fm::Value& item) { return item == v; });
}

std::size_t SharedList::removeIf(const std::function<bool(const fm::Value&)>& pick) {
  std::lock_guard lock(mutex_);
  ++version_;
  return static_cast<std::size_t>(std::erase_if(items_, pick));
}

std::uint64_t SharedList::version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

std::size_t SharedList::count() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

fm::Value SharedList::at(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return index < items_.size() ? items_[index] : fm::Value();
}

fm::Value SharedList::last() const {
  std::lock_guard lock(mutex_);
  return items_.empty() ? fm::Value() : items_.back();
}

bool SharedList::contains(const fm::Value& v) const {
  std::lock_guard lock(mutex_);
  return std::find(items_.begin(), items_.end(), v) != items_.end();
}

fm::Value SharedList::firstWhere(const std::function<bool(const fm::Value&)>& pick) const {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(items_.begin(), items_.end(), pick);
  return it == items_.end() ? fm::Value() : *it;
}

void SharedList::read(const std::function<void(const std::vector<fm::Value>&)>& read) const {
  std::lock_guard lock(mutex_);
  read(items_);
}

std::vector<fm::Value> SharedList::snapshot() const {
  std::lock_guard lock(mutex_);
  return items_;
}

}  // namespace tk
