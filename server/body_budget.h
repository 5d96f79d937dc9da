#pragma once

// What the bodies being read may hold in memory together. A body's bytes are counted from the
// moment its reading is allowed until its request has been served; a body that does not fit
// waits, unread, for another to end.
//
// - Large bodies (above `smallBody`) together may hold the whole budget less a reserve kept
//   for small ones, so a flood of large bodies never holds up a comment or a sign-in.
// - One peer address holds at most `peerShare` of large bodies and half the reserve of small
//   ones: the rest stays for the others.

#include <cstddef>
#include <string>
#include <unordered_map>

namespace fishmap::server {

struct BodyBudgetLimits {
  std::size_t total = 256u * 1024 * 1024;
  std::size_t smallReserve = 32u * 1024 * 1024;
  std::size_t peerShare = 128u * 1024 * 1024;
  std::size_t smallBody = 64u * 1024;
};

class BodyBudget {
 public:
  explicit BodyBudget(BodyBudgetLimits limits) : limits_(limits) {}

  // Takes `bytes` for a body from `peer` when they fit; false (nothing taken) when they do not.
  bool take(const std::string& peer, std::size_t bytes);
  // Gives back what take() took for the same peer and size.
  void give(const std::string& peer, std::size_t bytes);
  // Whether `bytes` could ever fit, with nothing else held.
  bool couldFit(std::size_t bytes) const;

  std::size_t held() const { return small_ + large_; }
  const BodyBudgetLimits& limits() const { return limits_; }

 private:
  struct Held {
    std::size_t small = 0, large = 0;
  };
  bool isSmall(std::size_t bytes) const { return bytes <= limits_.smallBody; }

  BodyBudgetLimits limits_;
  std::size_t small_ = 0, large_ = 0;
  std::unordered_map<std::string, Held> peers_;
};

}  // namespace fishmap::server
