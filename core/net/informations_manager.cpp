#include "core/net/informations_manager.h"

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

void TKInformationsManager::receivedInformationForUserInfo(const std::string& data) {
  fm::Result<ServerReply> reply = TKLocationBuilder::userFromJSON(data);
  if (!reply) {
    answer([&](TKInformationsManagerDelegate& s) { s.fetchingLocationsFailedWithError(reply.error()); });
    return;
  }
  answer([&](TKInformationsManagerDelegate& s) { s.didReceiveInfoFromServer(*reply); });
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

void TKInformationsManager::fetchingGroupsFailedWithError(const fm::Error& error) {
  answer([&](TKInformationsManagerDelegate& s) { s.fetchingLocationsFailedWithError(error); });
}

}  // namespace tk
