#include "platform/ui/notification_center.h"

#include <algorithm>

namespace fm::ui {

// Never destroyed: screens held by other objects of static lifetime (the application's window,
// the phone's state) are let go while the process exits, and their destructors still remove their
// observers here. Destroyed first, the centre would be freed memory under them.
NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* centre = new NotificationCenter();
  return *centre;
}

bool NotificationCenter::addObserver(const std::shared_ptr<void>& observer, const std::string& name,
                                     const void* sender, Handler handler) {
  if (!observer || !handler) return false;
  const void* key = observer.get();
  for (auto& e : entries_) {
    if (e.key == key && e.name == name && e.sender == sender && !e.observer.expired()) {
      *e.handler = std::move(handler);
      return false;
    }
  }
  entries_.push_back({observer, key, name, sender, std::make_shared<Handler>(std::move(handler))});
  return true;
}

void NotificationCenter::removeObserver(const void* observer) {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == observer; }),
      entries_.end());
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* sender) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) {
                                  return e.key == observer && e.name == name &&
                                         (!sender || e.sender == sender);
                                }),
                 entries_.end());
}

void NotificationCenter::post(const std::string& name, const void* sender, Value userInfo) {
  // Forget observers that went away (their address may be reused by a new object).
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.observer.expired(); }),
      entries_.end());
  Notification n{name, sender, std::move(userInfo)};
  std::vector<std::pair<std::weak_ptr<void>, std::weak_ptr<Handler>>> targets;
  for (const auto& e : entries_)
    if (e.name == name && (!e.sender || e.sender == sender)) targets.emplace_back(e.observer, e.handler);
  for (auto& [observer, handler] : targets) {
    auto alive = observer.lock();
    auto h = handler.lock();  // gone when removed during this post
    if (alive && h) {
      auto copy = *h;
      copy(n);
    }
  }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.name == name && !e.observer.expired();
  }));
}

void NotificationCenter::reset() { entries_.clear(); }

}  // namespace fm::ui
