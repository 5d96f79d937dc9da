#include "core/state/zpt_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/state/codes.h"
#include "platform/foundation/calendar.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/ui/notification_center.h"
#include "tests/foundation/temp_home.h"

namespace {

using fm::Value;
using tk::ZPTManager;

class ZPTManagerTest : public ::testing::Test {
 protected:
  ZPTManagerTest() { ZPTManager::resetForTests(); }
  ~ZPTManagerTest() override { ZPTManager::resetForTests(); }

  std::string storePath() const { return home_.path() + "/Library/Preferences/standard.defaults"; }
  // The stored file as a fresh reader sees it, independent of the manager's own store.
  Value stored(const char* key) const { return fm::UserDefaults(storePath()).objectForKey(key); }
  // The application stopped and started again over the same home.
  ZPTManager& restart() {
    ZPTManager::resetForTests();
    return ZPTManager::sharedManager();
  }

  fishmap_test::TempHome home_;
};

TEST_F(ZPTManagerTest, FirstStartHasEveryDefaultAndWritesNothing) {
  ZPTManager& m = ZPTManager::sharedManager();
  EXPECT_EQ(m.appStatus(), 0);
  EXPECT_EQ(m.loginStatus(), tk::LoginStatus::SignedOut);
  EXPECT_TRUE(m.infoUser().isAbsent());
  EXPECT_EQ(m.locationsUpdate().seconds, 1398891600);  // 1 May 2014, 00:00 in Bucharest
  EXPECT_EQ(m.friendsUpdate().seconds, 1398891600);
  EXPECT_EQ(m.notificationsUpdate().seconds, 1262296800);  // 1 January 2010, 00:00 in Bucharest
  EXPECT_FALSE(m.visitingStartDay().has_value());
  EXPECT_FALSE(m.isJustVisiting());
  EXPECT_FALSE(m.isTimeToSendToApp());
  EXPECT_TRUE(m.mapMarkers().empty());
  EXPECT_FALSE(fm::files::exists(storePath()));
  // Not even a change that a later synchronize would carry to the file.
  EXPECT_EQ(fm::UserDefaults::standard().dictionaryRepresentation().count(), 0u);
  EXPECT_EQ(fm::log::captured(), std::vector<std::string>{"za login status is 203"});
}

TEST_F(ZPTManagerTest, DefaultDatesAreLocalMidnightOfThePhonesZone) {
  fm::phone::setTimeZone("UTC");
  ZPTManager& m = restart();
  EXPECT_EQ(m.locationsUpdate().seconds, 1398902400);
  EXPECT_EQ(m.notificationsUpdate().seconds, 1262304000);
}

TEST_F(ZPTManagerTest, StoredLoginStatusReadsBackAndZeroMeansSignedOut) {
  const std::pair<int, int> cases[] = {{0, 203}, {201, 201}, {203, 203}};
  for (const auto& [storedStatus, expected] : cases) {
    fm::log::clearCaptured();
    fm::UserDefaults& d = fm::UserDefaults::standard();
    d.setInteger(storedStatus, "loginStatus");
    ASSERT_TRUE(d.synchronize());
    ZPTManager& m = restart();
    EXPECT_EQ(m.loginStatus(), expected) << storedStatus;
    EXPECT_EQ(fm::log::captured(),
              std::vector<std::string>{"za login status is " + std::to_string(expected)});
    EXPECT_EQ(stored("loginStatus").intValue(), storedStatus);  // the reading is not written back
  }
}

TEST_F(ZPTManagerTest, EachChangeIsInTheStoredFileAsSoonAsItReturns) {
  fm::Date now{1401534300};
  Value record = Value::list({Value::dict({{"id", Value("12")}, {"nume", Value("Ion")}})});
  struct Case {
    const char* key;
    std::function<void(ZPTManager&)> change;
    Value expected;
    std::function<bool(const ZPTManager&)> inMemory;
  };
  const Case cases[] = {
      {"appStatus", [](ZPTManager& m) { m.changeAppStatusTo(103); }, Value(103),
       [](const ZPTManager& m) { return m.appStatus() == 103; }},
      {"loginStatus", [](ZPTManager& m) { m.changeLoginStatusTo(201); }, Value(201),
       [](const ZPTManager& m) { return m.loginStatus() == 201; }},
      {"isJustVisiting", [](ZPTManager& m) { m.changeIsJustVisitingTo(true); }, Value(true),
       [](const ZPTManager& m) { return m.isJustVisiting(); }},
      {"infoUser", [&](ZPTManager& m) { m.changeLogedInUserInfoTo(record); }, record,
       [&](const ZPTManager& m) { return m.infoUser() == record; }},
      {"locationsLastUpdateDate", [&](ZPTManager& m) { m.changeUpdateDateFor(tk::UpdateKind::Places, now); },
       Value(now), [&](const ZPTManager& m) { return m.locationsUpdate() == now; }},
      {"friendsLastUpdateDate", [&](ZPTManager& m) { m.changeUpdateDateFor(tk::UpdateKind::Members, now); },
       Value(now), [&](const ZPTManager& m) { return m.friendsUpdate() == now; }},
      {"notificationsLastUpdateDate",
       [&](ZPTManager& m) { m.changeUpdateDateFor(tk::UpdateKind::Notifications, now); }, Value(now),
       [&](const ZPTManager& m) { return m.notificationsUpdate() == now; }},
      {"visitingStartDay", [&](ZPTManager& m) { m.changeUpdateDateFor(tk::UpdateKind::VisitingStart, now); },
       Value(now), [&](const ZPTManager& m) { return m.visitingStartDay() == now; }},
      {"isTimeToLogin", [](ZPTManager& m) { m.setIsTimeToSendToApp(true); }, Value(true),
       [](const ZPTManager& m) { return m.isTimeToSendToApp(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ZPTManager& m = ZPTManager::sharedManager();
    c.change(m);
    Value v = stored(c.key);
    EXPECT_EQ(v.kind(), c.expected.kind());
    EXPECT_EQ(v, c.expected);
    EXPECT_TRUE(c.inMemory(m));
    EXPECT_TRUE(c.inMemory(restart()));  // and a restart reads it back
  }
}

TEST_F(ZPTManagerTest, TheSignOutDateOfJanuary2010SurvivesARestart) {
  fm::Date signOut = fm::calendar::dateFrom(1, 1, 2010);
  ZPTManager& m = ZPTManager::sharedManager();
  m.changeUpdateDateFor(tk::UpdateKind::Notifications, fm::Date{1401534300});
  m.changeUpdateDateFor(tk::UpdateKind::Notifications, signOut);
  EXPECT_EQ(m.notificationsUpdate(), signOut);
  EXPECT_EQ(stored("notificationsLastUpdateDate"), Value(signOut));
  ZPTManager& again = restart();
  EXPECT_NE(&again, &m);
  EXPECT_EQ(again.notificationsUpdate(), signOut);
  EXPECT_EQ(fm::calendar::format(again.notificationsUpdate(), "yyyyMMdd"), "20100101");
}

TEST_F(ZPTManagerTest, AnUnknownUpdateKindChangesNothing) {
  ZPTManager& m = ZPTManager::sharedManager();
  fm::Date before = m.locationsUpdate();
  for (int kind : {-1, 4, 100}) m.changeUpdateDateFor(kind, fm::Date{1401534300});
  EXPECT_EQ(m.locationsUpdate(), before);
  EXPECT_EQ(m.friendsUpdate(), before);
  EXPECT_FALSE(m.visitingStartDay().has_value());
  EXPECT_FALSE(fm::files::exists(storePath()));
}

TEST_F(ZPTManagerTest, AMemberRecordWithNullsComesBackWithItsKeys) {
  Value member = Value::dict({
      {"id", Value(42)},
      {"username", Value("ion")},
      {"nume", Value::null()},
      {"profile_image", Value::null()},
      {"data_inregistrare", Value("1398891600")},
      {"locatii", Value::list({})},
      {"images", Value::null()},
      {"medalii", Value::list({Value::dict({{"nume", Value::null()}})})},
  });
  ZPTManager::sharedManager().changeLogedInUserInfoTo(Value::list({Value::dict({{"old", 1}}), member}));
  Value back = restart().infoUser().last();
  ASSERT_TRUE(back.isDict());
  EXPECT_EQ(back.dictRef()->keys(), member.dictRef()->keys());
  EXPECT_EQ(back["id"].intValue(), 42);
  EXPECT_TRUE(back["nume"].isNull());
  EXPECT_EQ(back["nume"].length(), 0u);
  EXPECT_TRUE(back["medalii"].at(0)["nume"].isNull());
}

TEST_F(ZPTManagerTest, SigningOutTheRecordRemovesIt) {
  ZPTManager& m = ZPTManager::sharedManager();
  m.changeLogedInUserInfoTo(Value::list({Value::dict({{"id", 1}})}));
  m.changeLogedInUserInfoTo(Value());
  EXPECT_TRUE(m.infoUser().isAbsent());
  EXPECT_TRUE(stored("infoUser").isAbsent());
  EXPECT_TRUE(restart().infoUser().isAbsent());
}

TEST_F(ZPTManagerTest, MemoryOnlyStateStartsEmptyAfterARestart) {
  ZPTManager& m = ZPTManager::sharedManager();
  m.setIsFromRightSideMenu(true);
  m.setIsTimeToCloseRightMenuViewController(true);
  m.setIsForSeeOnMapPin(true);
  m.setIsAlreadyFilteredMapForSeePinOnMap(true);
  m.setIsStartingLoggedIn(true);
  m.setIsRegisteringViaSocial(true);
  m.setDetailPinForMapID(Value("17"));
  m.setLocationsTypeFields(Value::list({Value::dict({{"id", 1}})}));
  m.setDistrictIDs(Value::list({Value::dict({{"id", 2}})}));
  m.setMapView(std::make_shared<int>(1));
  m.mapMarkers().push_back(std::make_shared<int>(2));
  // The plain setters of persisted properties change memory only.
  m.setAppStatus(101);
  m.setLoginStatus(201);
  m.setIsJustVisiting(true);

  ZPTManager& again = restart();
  EXPECT_FALSE(again.isFromRightSideMenu());
  EXPECT_FALSE(again.isTimeToCloseRightMenuViewController());
  EXPECT_FALSE(again.isForSeeOnMapPin());
  EXPECT_FALSE(again.isAlreadyFilteredMapForSeePinOnMap());
  EXPECT_FALSE(again.isStartingLoggedIn());
  EXPECT_FALSE(again.isRegisteringViaSocial());
  EXPECT_TRUE(again.detailPinForMapID().isAbsent());
  EXPECT_TRUE(again.locationsTypeFields().isAbsent());
  EXPECT_TRUE(again.districtIDs().isAbsent());
  EXPECT_EQ(again.mapView(), nullptr);
  EXPECT_TRUE(again.mapMarkers().empty());
  EXPECT_EQ(again.appStatus(), 0);
  EXPECT_EQ(again.loginStatus(), 203);
  EXPECT_FALSE(again.isJustVisiting());
}

TEST_F(ZPTManagerTest, TheSocialSignUpFlagIsReadFromTheStoreAtEachCall) {
  ZPTManager& m = ZPTManager::sharedManager();
  m.setIsTimeToSendToApp(true);
  EXPECT_TRUE(m.isTimeToSendToApp());
  fm::UserDefaults::standard().setBool(false, "isTimeToLogin");
  EXPECT_FALSE(m.isTimeToSendToApp());
}

TEST_F(ZPTManagerTest, ADamagedStoreStartsWithTheDefaults) {
  ASSERT_TRUE(fm::files::makeDirectories(home_.path() + "/Library/Preferences").ok());
  ASSERT_TRUE(fm::files::writeAtomically(storePath(), std::string_view("not a store")).ok());
  ZPTManager& m = restart();
  EXPECT_EQ(m.loginStatus(), 203);
  EXPECT_EQ(m.notificationsUpdate().seconds, 1262296800);
  EXPECT_EQ(fm::log::captured().size(), 2u);  // the damage, then the login status
}

TEST_F(ZPTManagerTest, StoredValuesOfTheWrongKindReadAsAbsent) {
  fm::UserDefaults& d = fm::UserDefaults::standard();
  d.setObject(Value("yesterday"), "locationsLastUpdateDate");
  d.setObject(Value("201"), "loginStatus");
  ASSERT_TRUE(d.synchronize());
  ZPTManager& m = restart();
  EXPECT_EQ(m.locationsUpdate().seconds, 1398891600);
  EXPECT_EQ(m.loginStatus(), 201);  // a number in a text reads as the number, as the phone reads it
}

TEST_F(ZPTManagerTest, TheSharedManagerIsMadeOnceEvenWhenTwoThreadsAsk) {
  ZPTManager* seen[2] = {nullptr, nullptr};
  std::thread a([&] { seen[0] = &ZPTManager::sharedManager(); });
  std::thread b([&] { seen[1] = &ZPTManager::sharedManager(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &ZPTManager::sharedManager());
  EXPECT_EQ(fm::log::captured().size(), 1u);
}

}  // namespace

namespace {

// Counts the member-change posts made while it lives.
struct MemberChangeCounter {
  MemberChangeCounter() {
    fm::ui::NotificationCenter::defaultCenter().addObserver(token, tk::kMemberChangedNotification, nullptr,
                                                            [this](const fm::ui::Notification&) { ++posts; });
  }
  ~MemberChangeCounter() { fm::ui::NotificationCenter::defaultCenter().removeObserver(token.get()); }
  std::shared_ptr<int> token = std::make_shared<int>(0);
  int posts = 0;
};

Value memberRecord(int id) { return Value::list({Value::dict({{"id", id}})}); }

TEST_F(ZPTManagerTest, AChangeOfWhoIsSignedInIsAnnouncedOnceAfterTheWholeChange) {
  ZPTManager& m = ZPTManager::sharedManager();
  MemberChangeCounter counter;
  struct Step {
    const char* what;
    std::function<void()> change;
    int posts;
  };
  const Step steps[] = {
      {"a sign-in writes the record and the status: one post",
       [&] {
         m.changeIsJustVisitingTo(false);
         m.changeLogedInUserInfoTo(memberRecord(7));
         m.changeLoginStatusTo(tk::LoginStatus::SignedIn);
       },
       1},
      {"writing the same member again: none", [&] { m.changeLogedInUserInfoTo(memberRecord(7)); }, 0},
      {"another member signs in: one", [&] { m.changeLogedInUserInfoTo(memberRecord(8)); }, 1},
      {"a change undone before the queue runs: none",
       [&] {
         m.changeLoginStatusTo(tk::LoginStatus::SignedOut);
         m.changeLoginStatusTo(tk::LoginStatus::SignedIn);
       },
       0},
      {"entering the visiting mode: one", [&] { m.changeIsJustVisitingTo(true); }, 1},
      {"sign-out: one",
       [&] {
         m.changeIsJustVisitingTo(false);
         m.changeLoginStatusTo(tk::LoginStatus::SignedOut);
         m.changeLogedInUserInfoTo(Value());
       },
       1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const int before = counter.posts;
    step.change();
    EXPECT_EQ(counter.posts, before) << "announced from the main queue, not from inside the change";
    fm::dispatch::runloop::runUntilIdle();
    EXPECT_EQ(counter.posts - before, step.posts);
  }
}

TEST_F(ZPTManagerTest, AStartOverASignedInMemberAnnouncesNothing) {
  ZPTManager& m = ZPTManager::sharedManager();
  m.changeLogedInUserInfoTo(memberRecord(7));
  m.changeLoginStatusTo(tk::LoginStatus::SignedIn);
  fm::dispatch::runloop::runUntilIdle();
  MemberChangeCounter counter;
  ZPTManager& again = restart();
  EXPECT_EQ(again.whoIsSignedIn(), "member:7");
  again.changeLoginStatusTo(tk::LoginStatus::SignedIn);
  fm::dispatch::runloop::runUntilIdle();
  EXPECT_EQ(counter.posts, 0);
}

}  // namespace
