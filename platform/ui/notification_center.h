#pragma once

// A notification centre: posting by name (with a sender and a dictionary of values) to every
// observer of that name. Observers are keyed by identity: registering the same observer again
// for the same name and sender replaces its handler, so it is told once per post. An observer
// that has gone away is forgotten; one removed during a post is not told. Used on the main
// queue only, like the views.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace fm::ui {

struct Notification {
  std::string name;
  const void* sender = nullptr;
  Value userInfo;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  // The process-wide centre; it lives until the process ends, so observers may still be removed
  // while objects of static lifetime are destroyed at exit.
  static NotificationCenter& defaultCenter();

  // `sender` nullptr observes posts from any sender. Answers whether a registration was added
  // (false when it replaced one).
  bool addObserver(const std::shared_ptr<void>& observer, const std::string& name, const void* sender,
                   Handler handler);
  void removeObserver(const void* observer);
  void removeObserver(const void* observer, const std::string& name, const void* sender = nullptr);
  void post(const std::string& name, const void* sender = nullptr, Value userInfo = {});
  std::size_t observerCount(const std::string& name) const;
  // Forgets every observer (between tests).
  void reset();

 private:
  struct Entry {
    std::weak_ptr<void> observer;
    const void* key;
    std::string name;
    const void* sender;
    std::shared_ptr<Handler> handler;
  };
  std::vector<Entry> entries_;
};

}  // namespace fm::ui
