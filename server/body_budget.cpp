#include "server/body_budget.h"

#include <algorithm>

namespace fishmap::server {

bool BodyBudget::couldFit(std::size_t bytes) const {
  if (isSmall(bytes)) return bytes <= limits_.total && bytes <= limits_.smallReserve / 2;
  const std::size_t largeRoom = limits_.total - std::min(limits_.total, limits_.smallReserve);
  return bytes <= largeRoom && bytes <= limits_.peerShare;
}

bool BodyBudget::take(const std::string& peer, std::size_t bytes) {
  if (!couldFit(bytes)) return false;
  Held& mine = peers_[peer];
  const std::size_t all = small_ + large_;
  bool fits = false;
  if (isSmall(bytes)) {
    fits = all + bytes <= limits_.total && mine.small + bytes <= limits_.smallReserve / 2;
  } else {
    const std::size_t largeRoom = limits_.total - std::min(limits_.total, limits_.smallReserve);
    fits = large_ + bytes <= largeRoom && all + bytes <= limits_.total && mine.large + bytes <= limits_.peerShare;
  }
  if (!fits) {
    if (mine.small == 0 && mine.large == 0) peers_.erase(peer);
    return false;
  }
  (isSmall(bytes) ? mine.small : mine.large) += bytes;
  (isSmall(bytes) ? small_ : large_) += bytes;
  return true;
}

void BodyBudget::give(const std::string& peer, std::size_t bytes) {
  const auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  Held& mine = it->second;
  std::size_t& own = isSmall(bytes) ? mine.small : mine.large;
  std::size_t& all = isSmall(bytes) ? small_ : large_;
  const std::size_t n = std::min({bytes, own, all});
  own -= n;
  all -= n;
  if (mine.small == 0 && mine.large == 0) peers_.erase(it);
}

}  // namespace fishmap::server
