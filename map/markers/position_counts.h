#pragma once

// The positions that markers take, reduced to single precision, counted per position: an
// open-addressing table, since the refresh asks it once per visible place.

#include <cstdint>
#include <vector>

namespace tk {

class PositionCounts {
 public:
  // A key for a position; NaN positions have none (they equal nothing, not even themselves).
  static bool keyFor(float latitude, float longitude, std::uint64_t& key);

  void clear();
  bool contains(std::uint64_t key) const;
  // The tag last added with the key (0 when absent or added without one).
  std::uint64_t tagOf(std::uint64_t key) const;
  void add(std::uint64_t key, std::uint64_t tag = 0);
  // Removes one count of the key (nothing when absent).
  void remove(std::uint64_t key);
  std::size_t size() const { return used_; }

 private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  std::size_t slotOf(std::uint64_t key) const;
  void grow();

  // Key and count side by side: one cache line answers a probe.
  struct Slot {
    std::uint64_t key;
    std::uint32_t count;
    std::uint64_t tag;
  };
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace tk
