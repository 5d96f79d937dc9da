// The members list: the automatic update rule, its rows, the pull and import, the finder's search.

#include "members/friends_list/friends_table_view_controller.h"

#include <gtest/gtest.h>

#include "core/state/codes.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_core_data.h"
#include "core/util/hex_color.h"
#include "members/friend_detail/friend_detail_view_controller.h"
#include "members/friends_list/friends_cell.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/archive.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/ui/ui.h"
#include "tests/images/test_images.h"
#include "tests/net/loopback_server.h"
#include "tests/places/places_fixture.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using tk::TKFriendsCell;
using tk::TKFriendsTableViewController;
using tk::TKLocationsMutableArray;
using tk::ZPTManager;

constexpr double kHour = 3600;

// Each case sets an update date that lies age seconds before now and gives the status and the
// answer friendsUpdateIsDue must return. The cases bracket six hours: 5 h 59 min is not due, while
// exactly 6 h and 6 h 59 s are. A negative age puts the date ahead of the clock, so it is not due.
// Any status other than Synchronised is never due, even at 100 h. An age of 1'800'000'000 equals
// now's seconds, so that date is second zero.
TEST(FriendsUpdateRule, AsksOnlyWhenSynchronisedAndSixWholeHoursHavePassed) {
  const fm::Date now{1'800'000'000};
  struct Case {
    int status;
    double age;
    bool due;
  } cases[] = {
      {tk::AppStatus::Synchronised, 6 * kHour - 60, false},  // 5 h 59 min
      {tk::AppStatus::Synchronised, 6 * kHour, true},
      {tk::AppStatus::Synchronised, 6 * kHour + 59, true},
      {tk::AppStatus::Synchronised, 1'800'000'000, true},  // the default date
      {tk::AppStatus::Synchronised, -7 * kHour, false},     // a date ahead of the clock
      {tk::AppStatus::Nothing, 100 * kHour, false},
      {tk::AppStatus::FirstSyncStarted, 100 * kHour, false},
      {tk::AppStatus::MembersStage, 100 * kHour, false},
  };
  // Streaming the status and the age names the failing case in the test output.
  for (const Case& c : cases)
    EXPECT_EQ(tk::friendsUpdateIsDue(c.status, fm::Date{now.seconds - c.age}, now), c.due)
        << c.status << " " << c.age;
}

// Builds a member record shaped like a server one. The places count becomes the id list 1..places,
// archived into "locatii". For example, places 3 gives [1, 2, 3], which the row shows as "3
// Locatii". The registration date is a fixed string.
fm::Value member(long long id, const std::string& name, int places, long long pictures, long long comments) {
  fm::Value ids = fm::Value::newList();
  for (int i = 0; i < places; ++i) ids.append(static_cast<long long>(i + 1));
  return fm::Value::dict({{"id", id},
                          {"nume", name},
                          {"data_inregistrare", "1400000000"},
                          {"numberofpictures", pictures},
                          {"numberofcomments", comments},
                          {"locatii", fm::Value(fm::archive::archiveList(ids))}});
}

class FriendsList : public tk::testing::PlacesTest {
 protected:
  // The friends array is a shared singleton, so it is emptied here and again in TearDown;
  // otherwise rows would leak between tests. The default reply is valid but carries no users, so
  // an unplanned request adds no rows.
  void SetUp() override {
    PlacesTest::SetUp();
    TKLocationsMutableArray::friendsArray().removeAll();
    fm::overrideServerHost(server.host());
    server.setReply(200, R"({"valid": true, "users": []})");
  }
  // The window and the container are released before the shared array is cleared and the base
  // fixture tears down. The default HTTP client is reset last.
  void TearDown() override {
    window.reset();
    container.reset();
    TKLocationsMutableArray::friendsArray().removeAll();
    PlacesTest::TearDown();
    fm::net::setDefaultClient(nullptr);
  }

  // Builds the hierarchy the list runs in: the list inside a navigation controller inside a tab
  // bar. The tab bar is the centre of a drawer container with two placeholder side controllers.
  // Running until idle lets the appearance callbacks finish, and these install the member finder
  // as the left drawer.
  void show() {
    list = TKFriendsTableViewController::init();
    tabs = std::make_shared<fm::ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<fm::ui::NavigationController>(list)});
    container = fm::drawer::DrawerContainer::make(tabs, std::make_shared<fm::ui::ViewController>(),
                                                  std::make_shared<fm::ui::ViewController>());
    window = std::make_shared<fm::ui::Window>();
    window->setRootViewController(container);
    window->makeKeyAndVisible();
    runloop::runUntilIdle();
  }
  // Drains queued work, then advances the run loop clock by one second so that timed callbacks
  // fire too.
  void settle() {
    runloop::drain();
    runloop::runUntilIdle();
    runloop::advance(1);
  }
  // Returns null when the row's cell is not a TKFriendsCell.
  std::shared_ptr<TKFriendsCell> cellAt(int row) {
    return std::dynamic_pointer_cast<TKFriendsCell>(list->tableView()->cellForRow({0, row}));
  }
  // Reads the controller's own friendsArray for as many rows as the table shows. After a search
  // this is the filtered list, not the shared array.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int row = 0; row < list->tableView()->numberOfRows(0); ++row)
      out.push_back(std::string(list->friendsArray().at(static_cast<std::size_t>(row))["nume"].text()));
    return out;
  }
  // Two names contain "Ion" and only "ion mic" contains lowercase "ion"; the search test depends
  // on this split.
  void addMembers() {
    auto& members = TKLocationsMutableArray::friendsArray();
    members.append(member(1, "Ion Popescu", 3, 10, 20));
    members.append(member(2, "Maria Ionescu", 0, 0, 0));
    members.append(member(3, "ion mic", 1, 1, 1));
  }
  // doneWithNumberPad ends the typing the way the keyboard's button would; the search then runs
  // during settle.
  void search(const std::string& text) {
    list->friendFinder()->searchBar()->setText(text);
    list->friendFinder()->searchBar()->doneWithNumberPad();
    settle();
  }

  fm::testing::LoopbackServer server;
  std::shared_ptr<TKFriendsTableViewController> list;
  std::shared_ptr<fm::ui::TabBarController> tabs;
  std::shared_ptr<fm::drawer::DrawerContainer> container;
  std::shared_ptr<fm::ui::Window> window;
};

// Row 0 uses f0f0f0 and row 1 white, so the backgrounds alternate. Member 1's 3 places, 10
// pictures and 20 comments fill the activity line in that order.
TEST_F(FriendsList, RowsShowNameDateAndCountsOverAlternatingBackgrounds) {
  addMembers();
  show();
  ASSERT_EQ(list->tableView()->numberOfRows(0), 3);
  auto first = cellAt(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name()->text(), "Ion Popescu");
  EXPECT_EQ(first->registrationDate()->text().rfind("Membru din ", 0), 0u);
  EXPECT_EQ(first->activity()->text(), "3 Locatii | 10 Fotografii | 20 Comentarii");
  EXPECT_EQ(first->contentView()->backgroundColor(), tk::colorWithHexString("f0f0f0"));
  EXPECT_EQ(cellAt(1)->contentView()->backgroundColor(), fm::Color::white());
  EXPECT_EQ(cellAt(1)->activity()->text(), "0 Locatii | 0 Fotografii | 0 Comentarii");
  EXPECT_EQ(cellAt(0)->imagePreview()->image(), nullptr) << "no picture: the empty frame";
  EXPECT_EQ(list->heightForRow(*list->tableView(), {0, 0}), 80.0);
}

TEST_F(FriendsList, ComingOnScreenInstallsANewMemberFinderAsTheLeftDrawer) {
  show();
  auto finder = list->friendFinder();
  ASSERT_TRUE(finder);
  EXPECT_EQ(container->left(), finder);
  EXPECT_EQ(finder->customFriendsSearchDelegate().lock(), list);
}

// The date is set 60 s short of six hours, so showing the list and the first viewWillAppear send
// nothing. Once the clock advances 60 s, the next appearance sends exactly one getAllUsers
// request. The members date then moves to within 2 s of now.
TEST_F(FriendsList, AutomaticUpdateAsksOnlyAtSixHours) {
  ZPTManager::sharedManager().changeAppStatusTo(tk::AppStatus::Synchronised);
  ZPTManager::sharedManager().changeUpdateDateFor(tk::UpdateKind::Members,
                                                  fm::Date{fm::Date::now().seconds - 6 * kHour + 60});
  show();
  settle();
  EXPECT_EQ(server.requestCount(), 0u);
  list->viewWillAppear(false);
  runloop::advance(60);
  list->viewWillAppear(false);
  settle();
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/mobileApi/users/getAllUsers");
  EXPECT_GE(ZPTManager::sharedManager().friendsUpdate().seconds, fm::Date::now().seconds - 2);
}

// The reply mixes numbers and strings ("2" and [5, "6"]), yet the row counts them as 2 places and
// 2 comments. Clearing the array and reloading it with bringFriends checks that the stored record
// gives the same line.
TEST_F(FriendsList, APullStoresRepliedMembersAndAMemberAddedNowReadsAsAfterARestart) {
  addMembers();
  show();
  server.setReply(200, R"({"users": [
      {"id": 77, "nume": "Vasile Nou", "data_inregistrare": "1400000000", "numberofpictures": 4,
       "numberofcomments": "2", "locatii": [5, "6"], "images": [], "largeimages": [], "movies": [],
       "medalii": []}]})");
  auto refresh = list->refreshControl();
  refresh->pull();
  settle();
  EXPECT_FALSE(refresh->isRefreshing());
  EXPECT_EQ(refresh->title().rfind("Ultimul update  ", 0), 0u);
  ASSERT_EQ(names().size(), 4u);
  const std::string line = cellAt(3)->activity()->text();
  EXPECT_EQ(line, "2 Locatii | 4 Fotografii | 2 Comentarii");

  TKLocationsMutableArray::friendsArray().removeAll();
  tk::TKCoreData::bringFriends();
  auto stored = TKLocationsMutableArray::friendsArray().firstWhere(
      [](const fm::Value& m) { return m["id"].intValue() == 77; });
  EXPECT_EQ(tk::friendActivityLine(stored), line);
}

// The host points at a closed port, so the pull fails. Refreshing still ends, the members date
// stays as it was, and the three rows remain. A second pull starts refreshing again, so the
// failure leaves the control usable.
TEST_F(FriendsList, AFailedPullEndsTheRefreshKeepsTheDateAndCanBePulledAgain) {
  addMembers();
  show();
  fm::overrideServerHost(tk::testing::closedPortURL("").substr(std::string("http://").size()));
  fm::Date before = ZPTManager::sharedManager().friendsUpdate();
  list->refreshControl()->pull();
  settle();
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
  EXPECT_EQ(ZPTManager::sharedManager().friendsUpdate(), before);
  EXPECT_EQ(names().size(), 3u);
  list->refreshControl()->pull();
  EXPECT_TRUE(list->refreshControl()->isRefreshing());
  settle();
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
}

// Matching is case-sensitive: "ion" finds only "ion mic". After a pull adds "Ion Nou", the "Ion"
// filter still shows 2 rows. Clearing the search shows all 4.
TEST_F(FriendsList, SearchKeepsTheCaseAsTypedAndKeepsItsFilterThroughAnUpdate) {
  addMembers();
  show();
  search("ion");
  EXPECT_EQ(names(), (std::vector<std::string>{"ion mic"}));
  search("Ion");
  EXPECT_EQ(names(), (std::vector<std::string>{"Ion Popescu", "Maria Ionescu"}));

  server.setReply(200, R"({"users": [{"id": 78, "nume": "Ion Nou"}]})");
  list->refreshControl()->pull();
  settle();
  EXPECT_EQ(names().size(), 2u) << "a later member shows at the next search";
  search("");
  EXPECT_EQ(names().size(), 4u);
}

// Row 1 is Maria Ionescu, so the pushed page must carry her record.
TEST_F(FriendsList, ATappedRowOpensTheMemberPageWithItsRecord) {
  addMembers();
  show();
  list->didSelectRow(*list->tableView(), {0, 1});
  settle();
  auto page = std::dynamic_pointer_cast<tk::TKFriendDetailViewController>(
      list->navigationController()->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->infoDictionary()["nume"].text(), "Maria Ionescu");
}

}  // namespace
