#include "core/net/informations_manager.h"

#include <exception>
#include <optional>

#include "core/net/request_type.h"

namespace tk {

RequestPair TKInformationsManager::pairFor(std::shared_ptr<TKInformationsManagerDelegate> screen) {
  RequestPair pair{std::make_shared<TKInformationsManager>(), std::make_shared<TKCommunicator>()};
  pair.manager->setCommunicator(pair.communicator);
  pair.communicator->setDelegate(pair.manager);
  pair.manager->setDelegate(std::move(screen));
  return pair;
}

void TKInformationsManager::customRequest(int type) {
  if (auto communicator = communicator_.lock()) communicator->doSomeHTTPRequestFor(type);
}

void TKInformationsManager::updateLocations() { customRequest(RequestType::PlacesUpdate); }

void TKInformationsManager::updateFriends() { customRequest(RequestType::MembersUpdate); }

void TKInformationsManager::fetchLocations() {
  if (auto communicator = communicator_.lock()) communicator->loadZaJsonFor(RequestType::AllPlaces);
}

void TKInformationsManager::fetchFriends() {
  if (auto communicator = communicator_.lock()) communicator->loadZaJsonFor(RequestType::AllMembers);
}

void TKInformationsManager::answer(const std::function<void(TKInformationsManagerDelegate&)>& deliver) {
  // One answer per request: the screen is let go as it is answered, which also breaks a cycle
  // when the screen keeps its manager.
  std::shared_ptr<TKInformationsManagerDelegate> screen = std::move(delegate_);
  if (screen) deliver(*screen);
}

void TKInformationsManager::receivedInformationForUserInfo(std::string data) {
  std::optional<ReplyImport> import = delegate_ ? delegate_->replyImport() : std::nullopt;
  if (import && import->queue && (import->apply || import->applyText)) {
    importOnItsQueue(std::move(*import), std::move(data));
    return;
  }
  fm::Result<ServerReply> reply = TKLocationBuilder::userFromJSON(data);
  if (!reply) {
    answer([&](TKInformationsManagerDelegate& s) { s.fetchingLocationsFailedWithError(reply.error()); });
    return;
  }
  answer([&](TKInformationsManagerDelegate& s) { s.didReceiveInfoFromServer(*reply); });
}

void TKInformationsManager::importOnItsQueue(ReplyImport import, std::string data) {
  // The screen goes with the work and comes back with the answer: it is let go on the main
  // queue, after its answer, like every screen.
  std::shared_ptr<TKInformationsManagerDelegate> screen = std::move(delegate_);
  import.queue->async([screen = std::move(screen), apply = std::move(import.apply),
                       applyText = std::move(import.applyText), data = std::move(data)]() mutable {
    fm::Status outcome = fm::Ok{};
    try {
      if (applyText) {
        outcome = applyText(data);
      } else {
        fm::Result<ServerReply> reply = TKLocationBuilder::userFromJSON(data);
        outcome = reply ? apply(*reply) : fm::Status(reply.error());
      }
    } catch (const std::exception& e) {
      // Whatever went wrong, the screen hears an answer (a spinner must end).
      outcome = fm::Error{"reply", 2, std::string("the reply could not be applied: ") + e.what()};
    }
    // The reply and its text are let go here, where they were parsed, before the answer.
    std::string().swap(data);  // assigning an empty string would keep the text's memory
    fm::dispatch::async(fm::dispatch::main(), [screen = std::move(screen), outcome = std::move(outcome)] {
      if (outcome)
        screen->didImportInfoFromServer();
      else
        screen->fetchingLocationsFailedWithError(outcome.error());
    });
  });
}

void TKInformationsManager::receivedLocationsJSON(const std::string& data) {
  fm::Result<LocationJsonList> locations = TKLocationBuilder::locationsFromJSON(data);
  if (!locations) {
    answer([&](TKInformationsManagerDelegate& s) { s.fetchingLocationsFailedWithError(locations.error()); });
    return;
  }
  answer([&](TKInformationsManagerDelegate& s) { s.didReceiveLocations(*locations); });
}

void TKInformationsManager::receivedFriendsJSON(const std::string& data) {
  fm::Result<fm::Value> friends = TKLocationBuilder::friendsFromJSON(data);
  if (!friends) {
    answer([&](TKInformationsManagerDelegate& s) { s.fetchingLocationsFailedWithError(friends.error()); });
    return;
  }
  answer([&](TKInformationsManagerDelegate& s) { s.didReceiveFriends(*friends); });
}

std::size_t TKInformationsManager::largestReplyBytes() {
  std::optional<ReplyImport> import = delegate_ ? delegate_->replyImport() : std::nullopt;
  if (import && import->queue && import->applyText) return kTextImportMaxReplyBytes;
  return fm::net::kDefaultMaxReplyBytes;
}

void TKInformationsManager::fetchingGroupsFailedWithError(const fm::Error& error) {
  answer([&](TKInformationsManagerDelegate& s) { s.fetchingLocationsFailedWithError(error); });
}

}  // namespace tk
