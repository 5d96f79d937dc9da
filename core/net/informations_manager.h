#pragma once

// The screens' facade over a TKCommunicator: one per request. It parses the reply and answers
// the screen that asked, which it keeps alive until that one answer has been delivered.
//
// At a request site, on the main queue:
//   auto manager = std::make_shared<TKInformationsManager>();
//   auto communicator = std::make_shared<TKCommunicator>();
//   manager->setCommunicator(communicator);
//   communicator->setDelegate(manager);
//   manager->setDelegate(screen);
//   communicator->setUserInfo(values);  // types 4 to 11
//   manager->customRequest(type);       // or updateLocations() / updateFriends()
// TKInformationsManager::pairFor(screen) does the first five lines:
//   auto pair = TKInformationsManager::pairFor(screen);
//   pair.communicator->setUserInfo(values);
//   pair.manager->customRequest(type);

#include <functional>
#include <memory>

#include "core/net/communicator.h"
#include "core/net/communicator_delegate.h"
#include "core/net/informations_manager_delegate.h"

namespace tk {

class TKInformationsManager;

// A request pair as a sender holds it while setting it up.
struct RequestPair {
  std::shared_ptr<TKInformationsManager> manager;
  std::shared_ptr<TKCommunicator> communicator;
};

class TKInformationsManager : public TKCommunicatorDelegate {
 public:
  // A new manager and communicator joined as a request pair, answering `screen`.
  static RequestPair pairFor(std::shared_ptr<TKInformationsManagerDelegate> screen);

  // Non-owning back reference.
  std::shared_ptr<TKCommunicator> communicator() const { return communicator_.lock(); }
  void setCommunicator(const std::shared_ptr<TKCommunicator>& communicator) { communicator_ = communicator; }
  // Owned until the answer has been delivered, then let go.
  const std::shared_ptr<TKInformationsManagerDelegate>& delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<TKInformationsManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  void customRequest(int type);
  void updateLocations();
  void updateFriends();
  void fetchLocations();
  void fetchFriends();

  void receivedInformationForUserInfo(std::string data) override;
  void receivedLocationsJSON(const std::string& data) override;
  void receivedFriendsJSON(const std::string& data) override;
  void fetchingGroupsFailedWithError(const fm::Error& error) override;
  // Larger for a screen whose import reads the reply's text place by place (kTextImportMaxReplyBytes).
  std::size_t largestReplyBytes() override;

  // The longest reply taken for an import that reads its text piece by piece: held once as text
  // (a places update of 300,000 places is about 320 MB), a million places and more.
  static constexpr std::size_t kTextImportMaxReplyBytes = std::size_t{1} << 30;

 private:
  // Parses the reply on the import's queue and applies it there; the screen hears the outcome on
  // the main queue.
  void importOnItsQueue(ReplyImport import, std::string data);
  // Delivers one answer and lets go of the screen.
  void answer(const std::function<void(TKInformationsManagerDelegate&)>& deliver);

  std::weak_ptr<TKCommunicator> communicator_;
  std::shared_ptr<TKInformationsManagerDelegate> delegate_;
};

}  // namespace tk
