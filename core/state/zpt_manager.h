#pragma once

// The application state that every screen reads and most of them write. Used from the main queue
// only; only its making is thread-safe.
//
// The durable part (status codes, the signed-in member, the last-update dates, the visiting mode)
// is loaded from the standard user defaults when the manager is made and written through by the
// change operations, each of which synchronises the defaults before it returns, so no work is
// needed when the application stops. The plain setters of those properties change memory only.
// Everything else lives in memory for the run and starts empty, false or 0.
//
// Properties that hold screens and views of later layers are kept as std::shared_ptr<void> so the
// state depends on nothing above the platform's foundation; their owners cast them back.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace tk {

// Whether a value is a signed-in member's record as the sign-in replies give it: a list whose last
// element is the member's dictionary, carrying an "id" (a number or a non-empty text). Every
// request that names the member reads that id, so nobody is signed in without one.
bool isUserRecord(const fm::Value& record);

// Posted on the main queue, once, after who uses the application has changed: a sign-out, another
// member's sign-in, entering or leaving the visiting mode. Drafts, filters, search texts and open
// screens belong to the member who made them, so every holder of such state listens and goes
// back to its first state. Several changes made in one go (a sign-in writes the visiting mode, the
// record and the status in turn) make one post; a change that ends where it began makes none.
inline constexpr const char* kMemberChangedNotification = "TKMemberChanged";

class ZPTManager {
 public:
  // The one instance, made on the first call (once only, safe if two threads ask at once).
  static ZPTManager& sharedManager();
  // Tests: a restart. The next sharedManager() makes a fresh manager over the standard defaults of
  // the phone's current home (the defaults are reloaded too). References to the previous manager
  // stay valid but no longer the shared one.
  static void resetForTests();

  ZPTManager();
  ZPTManager(const ZPTManager&) = delete;
  ZPTManager& operator=(const ZPTManager&) = delete;

  // Change operations: written to the user defaults and synchronised at once.
  void changeAppStatusTo(int status);
  void changeLoginStatusTo(int status);
  void changeIsJustVisitingTo(bool visiting);
  // The signed-in member's record (a list whose last element is the member's dictionary), stored
  // whole; JSON nulls inside it are stored and come back as nulls. An absent value removes it.
  void changeLogedInUserInfoTo(const fm::Value& userInfo);
  // Sets the date of an UpdateKind in memory and in the defaults; a kind outside 0 to 3 changes
  // nothing.
  void changeUpdateDateFor(int kind, fm::Date with);
  // The day of the places and members that ship with the application: the update date a fresh
  // install starts from, so that its first updates bring everything changed since.
  static fm::Date shippedDataDate();
  // "isTimeToLogin": kept only in the defaults, read afresh at each call.
  void setIsTimeToSendToApp(bool value);
  bool isTimeToSendToApp() const;

  // Who uses the application now: "" when nobody is signed in, otherwise "member:<id>" or
  // "visitor:<id>" (the visiting mode, with the new account's id).
  std::string whoIsSignedIn() const;

  // Persisted properties (the setters change memory only; use the change operations).
  int appStatus() const { return appStatus_; }
  void setAppStatus(int v) { appStatus_ = v; }
  int loginStatus() const { return loginStatus_; }
  void setLoginStatus(int v) { loginStatus_ = v; }
  const fm::Value& infoUser() const { return infoUser_; }
  void setInfoUser(fm::Value v) { infoUser_ = std::move(v); }
  fm::Date locationsUpdate() const { return locationsUpdate_; }
  void setLocationsUpdate(fm::Date v) { locationsUpdate_ = v; }
  fm::Date friendsUpdate() const { return friendsUpdate_; }
  void setFriendsUpdate(fm::Date v) { friendsUpdate_ = v; }
  fm::Date notificationsUpdate() const { return notificationsUpdate_; }
  void setNotificationsUpdate(fm::Date v) { notificationsUpdate_ = v; }
  std::optional<fm::Date> visitingStartDay() const { return visitingStartDay_; }
  void setVisitingStartDay(std::optional<fm::Date> v) { visitingStartDay_ = v; }
  bool isJustVisiting() const { return isJustVisiting_; }
  void setIsJustVisiting(bool v) { isJustVisiting_ = v; }

  // Memory-only properties.
  // The markers now on the main map, made empty at start.
  std::vector<std::shared_ptr<void>>& mapMarkers() { return mapMarkers_; }
  void setMapMarkers(std::vector<std::shared_ptr<void>> v) { mapMarkers_ = std::move(v); }
  const std::shared_ptr<void>& mapView() const { return mapView_; }
  void setMapView(std::shared_ptr<void> v) { mapView_ = std::move(v); }
  const std::shared_ptr<void>& mapViewAddLocation() const { return mapViewAddLocation_; }
  void setMapViewAddLocation(std::shared_ptr<void> v) { mapViewAddLocation_ = std::move(v); }
  const std::shared_ptr<void>& mainTabMenu() const { return mainTabMenu_; }
  void setMainTabMenu(std::shared_ptr<void> v) { mainTabMenu_ = std::move(v); }
  const std::shared_ptr<void>& accountPage() const { return accountPage_; }
  void setAccountPage(std::shared_ptr<void> v) { accountPage_ = std::move(v); }
  const fm::Value& locationsTypeFields() const { return locationsTypeFields_; }
  void setLocationsTypeFields(fm::Value v) { locationsTypeFields_ = std::move(v); }
  const fm::Value& districtIDs() const { return districtIDs_; }
  void setDistrictIDs(fm::Value v) { districtIDs_ = std::move(v); }
  const fm::Value& detailPinForMapID() const { return detailPinForMapID_; }
  void setDetailPinForMapID(fm::Value v) { detailPinForMapID_ = std::move(v); }
  bool isFromRightSideMenu() const { return isFromRightSideMenu_; }
  void setIsFromRightSideMenu(bool v) { isFromRightSideMenu_ = v; }
  bool isTimeToCloseRightMenuViewController() const { return isTimeToCloseRightMenuViewController_; }
  void setIsTimeToCloseRightMenuViewController(bool v) { isTimeToCloseRightMenuViewController_ = v; }
  bool isForSeeOnMapPin() const { return isForSeeOnMapPin_; }
  void setIsForSeeOnMapPin(bool v) { isForSeeOnMapPin_ = v; }
  bool isAlreadyFilteredMapForSeePinOnMap() const { return isAlreadyFilteredMapForSeePinOnMap_; }
  void setIsAlreadyFilteredMapForSeePinOnMap(bool v) { isAlreadyFilteredMapForSeePinOnMap_ = v; }
  bool isStartingLoggedIn() const { return isStartingLoggedIn_; }
  void setIsStartingLoggedIn(bool v) { isStartingLoggedIn_ = v; }
  bool isRegisteringViaSocial() const { return isRegisteringViaSocial_; }
  void setIsRegisteringViaSocial(bool v) { isRegisteringViaSocial_ = v; }

 private:
  // After a change of the status, the record or the visiting mode: posts
  // kMemberChangedNotification from the main queue if whoIsSignedIn() then differs from the last
  // one announced.
  void announceIfWhoChanged();

  std::string announcedWho_;
  bool announcePending_ = false;
  int appStatus_ = 0;
  int loginStatus_ = 0;
  fm::Value infoUser_;
  fm::Date locationsUpdate_;
  fm::Date friendsUpdate_;
  fm::Date notificationsUpdate_;
  std::optional<fm::Date> visitingStartDay_;
  bool isJustVisiting_ = false;

  std::vector<std::shared_ptr<void>> mapMarkers_;
  std::shared_ptr<void> mapView_;
  std::shared_ptr<void> mapViewAddLocation_;
  std::shared_ptr<void> mainTabMenu_;
  std::shared_ptr<void> accountPage_;
  fm::Value locationsTypeFields_;
  fm::Value districtIDs_;
  fm::Value detailPinForMapID_;
  bool isFromRightSideMenu_ = false;
  bool isTimeToCloseRightMenuViewController_ = false;
  bool isForSeeOnMapPin_ = false;
  bool isAlreadyFilteredMapForSeePinOnMap_ = false;
  bool isStartingLoggedIn_ = false;
  bool isRegisteringViaSocial_ = false;
};

}  // namespace tk
