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
  key =
      (std::uint64_t{std::bit_cast<std::uint32_t>(latitude)} << 32) | std::bit_cast<std::uint32_t>(longitude);
  return true;
}

void PositionCounts::clear() {
  slots_.clear();
  used_ = 0;
}

std::size_t PositionCounts::slotOf(std::uint64_t key) const {
  std::size_t mask = slots_.size() - 1;
  std::size_t i = mix(key) & mask;
  while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & mask;
  return i;
}

bool PositionCounts::contains(std::uint64_t key) const {
  if (slots_.empty()) return false;
  return slots_[slotOf(key)].key == key;
}

std::uint64_t PositionCounts::tagOf(std::uint64_t key) const {
  if (slots_.empty()) return 0;
  const Slot& s = slots_[slotOf(key)];
  return s.key == key ? s.tag : 0;
}

void PositionCounts::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{kEmpty, 0, 0});
  for (const auto& s : old) {
    if (s.key != kEmpty) slots_[slotOf(s.key)] = s;
  }
}

void PositionCounts::add(std::uint64_t key, std::uint64_t tag) {
  if ((used_ + 1) * 2 > slots_.size()) grow();
  Slot& s = slots_[slotOf(key)];
  if (s.key == key) {
    ++s.count;
    s.tag = tag;
    return;
  }
  s = Slot{key, 1, tag};
  ++used_;
}

void PositionCounts::remove(std::uint64_t key) {
  if (slots_.empty()) return;
  std::size_t at = slotOf(key);
  if (slots_[at].key != key) return;
  if (--slots_[at].count > 0) return;
  // Backward-shift deletion keeps every probe chain unbroken without tombstones.
  std::size_t mask = slots_.size() - 1;
  std::size_t hole = at;
  std::size_t j = at;
  while (true) {
    j = (j + 1) & mask;
    if (slots_[j].key == kEmpty) break;
    std::size_t home = mix(slots_[j].key) & mask;
    // Move j into the hole when its home does not lie cyclically in (hole, j].
    bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!between) {
      slots_[hole] = slots_[j];
      hole = j;
    }
  }
  slots_[hole] = Slot{kEmpty, 0, 0};
  --used_;
}

}  // namespace tk
