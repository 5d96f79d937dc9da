#include "map/markers/position_counts.h"

#include <bit>
#include <cmath>

namespace tk {

namespace {
std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
}  // namespace

bool PositionCounts::keyFor(float latitude, float longitude, std::uint64_t& key) {
  if (std::isnan(latitude) || std::isnan(longitude)) return false;
  // -0 and +0 are the same position.
  if (latitude == 0) latitude = 0;
  if (longitude == 0) longitude = 0;
  key = (std::uint64_t{std::bit_cast<std::uint32_t>(latitude)} << 32) | std::bit_cast<std::uint32_t>(longitude);
  return true;
}

void PositionCounts::clear() {
  keys_.clear();
  counts_.clear();
  used_ = 0;
}

std::size_t PositionCounts::slotOf(std::uint64_t key) const {
  std::size_t mask = keys_.size() - 1;
  std::size_t i = mix(key) & mask;
  while (keys_[i] != kEmpty && keys_[i] != key) i = (i + 1) & mask;
  return i;
}

bool PositionCounts::contains(std::uint64_t key) const {
  if (keys_.empty()) return false;
  return keys_[slotOf(key)] == key;
}

void PositionCounts::grow() {
  std::vector<std::uint64_t> oldKeys = std::move(keys_);
  std::vector<std::uint32_t> oldCounts = std::move(counts_);
  std::size_t size = oldKeys.empty() ? 64 : oldKeys.size() * 2;
  keys_.assign(size, kEmpty);
  counts_.assign(size, 0);
  for (std::size_t i = 0; i < oldKeys.size(); ++i) {
    if (oldKeys[i] == kEmpty) continue;
    std::size_t s = slotOf(oldKeys[i]);
    keys_[s] = oldKeys[i];
    counts_[s] = oldCounts[i];
  }
}

void PositionCounts::add(std::uint64_t key) {
  if ((used_ + 1) * 2 > keys_.size()) grow();
  std::size_t s = slotOf(key);
  if (keys_[s] == key) {
    ++counts_[s];
    return;
  }
  keys_[s] = key;
  counts_[s] = 1;
  ++used_;
}

void PositionCounts::remove(std::uint64_t key) {
  if (keys_.empty()) return;
  std::size_t s = slotOf(key);
  if (keys_[s] != key) return;
  if (--counts_[s] > 0) return;
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  std::size_t mask = keys_.size() - 1;
  std::size_t hole = s;
  std::size_t j = s;
  while (true) {
    j = (j + 1) & mask;
    if (keys_[j] == kEmpty) break;
    std::size_t home = mix(keys_[j]) & mask;
    // Move j into the hole when its home does not lie cyclically in (hole, j].
    bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!between) {
      keys_[hole] = keys_[j];
      counts_[hole] = counts_[j];
      hole = j;
    }
  }
  keys_[hole] = kEmpty;
  counts_[hole] = 0;
  --used_;
}

}  // namespace tk
