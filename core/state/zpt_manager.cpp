#include "core/state/zpt_manager.h"

#include <mutex>

#include "core/state/codes.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "platform/dispatch/dispatch.h"
#include "platform/ui/notification_center.h"

namespace tk {

namespace {

constexpr const char* kAppStatusKey = "appStatus";
constexpr const char* kLoginStatusKey = "loginStatus";
constexpr const char* kInfoUserKey = "infoUser";
constexpr const char* kIsJustVisitingKey = "isJustVisiting";
constexpr const char* kIsTimeToLoginKey = "isTimeToLogin";
constexpr const char* kUpdateDateKeys[] = {
    "locationsLastUpdateDate",
    "friendsLastUpdateDate",
    "notificationsLastUpdateDate",
    "visitingStartDay",
};

std::optional<fm::Date> storedDate(const fm::UserDefaults& defaults, const char* key) {
  fm::Value v = defaults.objectForKey(key);
  if (!v.isDate()) return std::nullopt;
  return v.date();
}

int storedInt(const fm::UserDefaults& defaults, const char* key) {
  return static_cast<int>(defaults.integerForKey(key));
}

struct Shared {
  std::mutex mutex;
  std::shared_ptr<ZPTManager> current;
  // Managers replaced by resetForTests stay alive: someone may still hold a reference.
  std::vector<std::shared_ptr<ZPTManager>> retired;
};

Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

bool isUserRecord(const fm::Value& record) {
  if (!record.isList()) return false;
  const fm::Value member = record.last();
  if (!member.isDict()) return false;
  const fm::Value id = member["id"];
  return id.isInt() || id.isDouble() || (id.isString() && !id.text().empty());
}

ZPTManager& ZPTManager::sharedManager() {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  if (!s.current) s.current = std::make_shared<ZPTManager>();
  return *s.current;
}

void ZPTManager::resetForTests() {
  Shared& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.current) s.retired.push_back(std::move(s.current));
  fm::UserDefaults::resetStandardForTests();
}

// The defaults filled in here stay in memory: nothing is written until a change operation runs.
ZPTManager::ZPTManager() {
  const fm::UserDefaults& defaults = fm::UserDefaults::standard();
  appStatus_ = storedInt(defaults, kAppStatusKey);
  loginStatus_ = storedInt(defaults, kLoginStatusKey);
  infoUser_ = defaults.objectForKey(kInfoUserKey);
  std::optional<fm::Date> locations = storedDate(defaults, kUpdateDateKeys[UpdateKind::Places]);
  std::optional<fm::Date> friends = storedDate(defaults, kUpdateDateKeys[UpdateKind::Members]);
  std::optional<fm::Date> notifications = storedDate(defaults, kUpdateDateKeys[UpdateKind::Notifications]);
  visitingStartDay_ = storedDate(defaults, kUpdateDateKeys[UpdateKind::VisitingStart]);
  isJustVisiting_ = defaults.boolForKey(kIsJustVisitingKey);

  if (loginStatus_ == 0) loginStatus_ = LoginStatus::SignedOut;
  fm::log::line("za login status is " + std::to_string(loginStatus_));
  locationsUpdate_ = locations.value_or(shippedDataDate());
  friendsUpdate_ = friends.value_or(shippedDataDate());
  notificationsUpdate_ = notifications ? *notifications : fm::calendar::dateFrom(1, 1, 2010);
  announcedWho_ = whoIsSignedIn();
}

std::string ZPTManager::whoIsSignedIn() const {
  if (loginStatus_ != LoginStatus::SignedIn && !isJustVisiting_) return {};
  std::string id;
  if (isUserRecord(infoUser_)) {
    const fm::Value member = infoUser_.last()["id"];
    id = member.isString() ? member.text() : std::to_string(member.intValue());
  }
  return (isJustVisiting_ ? "visitor:" : "member:") + id;
}

void ZPTManager::announceIfWhoChanged() {
  if (announcePending_) return;
  announcePending_ = true;
  // Retired managers (tests) stay alive, so the task may hold this one; it announces only for the
  // manager that is still the shared one.
  fm::dispatch::async(fm::dispatch::main(), [this] {
    announcePending_ = false;
    if (&sharedManager() != this) return;
    std::string who = whoIsSignedIn();
    if (who == announcedWho_) return;
    announcedWho_ = std::move(who);
    fm::ui::NotificationCenter::defaultCenter().post(kMemberChangedNotification, this);
  });
}

void ZPTManager::changeAppStatusTo(int status) {
  fm::UserDefaults& defaults = fm::UserDefaults::standard();
  defaults.setInteger(status, kAppStatusKey);
  defaults.synchronize();
  setAppStatus(status);
}

void ZPTManager::changeLoginStatusTo(int status) {
  fm::UserDefaults& defaults = fm::UserDefaults::standard();
  defaults.setInteger(status, kLoginStatusKey);
  defaults.synchronize();
  setLoginStatus(status);
  announceIfWhoChanged();
}

void ZPTManager::changeIsJustVisitingTo(bool visiting) {
  fm::UserDefaults& defaults = fm::UserDefaults::standard();
  defaults.setBool(visiting, kIsJustVisitingKey);
  defaults.synchronize();
  setIsJustVisiting(visiting);
  announceIfWhoChanged();
}

void ZPTManager::changeLogedInUserInfoTo(const fm::Value& userInfo) {
  fm::UserDefaults& defaults = fm::UserDefaults::standard();
  defaults.setObject(userInfo, kInfoUserKey);
  defaults.synchronize();
  // Memory holds what the defaults hold, so a restart changes nothing a reader could see.
  setInfoUser(userInfo.isNothing() ? fm::Value() : userInfo);
  announceIfWhoChanged();
}

fm::Date ZPTManager::shippedDataDate() { return fm::calendar::dateFrom(1, 5, 2014); }

void ZPTManager::changeUpdateDateFor(int kind, fm::Date with) {
  switch (kind) {
    case UpdateKind::Places:
      setLocationsUpdate(with);
      break;
    case UpdateKind::Members:
      setFriendsUpdate(with);
      break;
    case UpdateKind::Notifications:
      setNotificationsUpdate(with);
      break;
    case UpdateKind::VisitingStart:
      setVisitingStartDay(with);
      break;
    default:
      return;
  }
  fm::UserDefaults& defaults = fm::UserDefaults::standard();
  defaults.setObject(fm::Value(with), kUpdateDateKeys[kind]);
  defaults.synchronize();
}

void ZPTManager::setIsTimeToSendToApp(bool value) {
  fm::UserDefaults& defaults = fm::UserDefaults::standard();
  defaults.setBool(value, kIsTimeToLoginKey);
  defaults.synchronize();
}

bool ZPTManager::isTimeToSendToApp() const {
  return fm::UserDefaults::standard().boolForKey(kIsTimeToLoginKey);
}

}  // namespace tk
