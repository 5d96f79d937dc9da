// The places list: its rows, the pull, the finder's search and the drawer, the row tap.

#include "map/places_list/locations_table_view_controller.h"

#include <gtest/gtest.h>

#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_core_data.h"
#include "core/util/hex_color.h"
#include "map/finder/side_menu_manager.h"
#include "map/place_cell/locations_cell.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/ui/ui.h"
#include "tests/images/test_images.h"
#include "tests/net/loopback_server.h"
#include "tests/places/places_fixture.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using tk::TKLocationsCell;
using tk::TKLocationsMutableArray;
using tk::TKLocationsTableViewController;

// Each test talks to a loopback server that answers {"valid": true} unless the test sets another
// reply. show() builds the root that the list lives in.
class PlacesList : public tk::testing::PlacesTest {
 protected:
  void SetUp() override {
    PlacesTest::SetUp();
    // Pulls go to the loopback server, so no test reaches the real one.
    fm::overrideServerHost(server.host());
    server.setReply(200, R"({"valid": true})");
  }
  void TearDown() override {
    // The window and drawer container are released before the base TearDown drains the run loop
    // and resets the process.
    window.reset();
    container.reset();
    PlacesTest::TearDown();
    // Closes the client's kept-alive connections, so the server stops at once.
    fm::net::setDefaultClient(nullptr);
  }

  // The root as start-up builds it: the drawer container over the tabs, the list in tab 1.
  void show(int tab = 1) {
    list = TKLocationsTableViewController::init();
    // The first tab is a plain controller, so show(0) keeps the list off screen until a tab switch
    // brings it on.
    other = std::make_shared<fm::ui::ViewController>();
    tabs = std::make_shared<fm::ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<fm::ui::NavigationController>(other),
                              std::make_shared<fm::ui::NavigationController>(list)});
    // The left drawer starts as this plain controller; when the list appears it replaces it with
    // the location finder.
    memberFinder = std::make_shared<fm::ui::ViewController>();
    container = fm::drawer::DrawerContainer::make(tabs, memberFinder, std::make_shared<fm::ui::ViewController>());
    // The tab is chosen before the window shows, so with the default of 1 the list appears as soon
    // as the window does.
    tabs->setSelectedIndex(tab);
    window = std::make_shared<fm::ui::Window>();
    window->setRootViewController(container);
    window->makeKeyAndVisible();
    // Runs the queued work so the appearance callbacks have finished before the test looks.
    runloop::runUntilIdle();
  }
  // Runs the network reply and the main-thread work it queues, then moves the manual clock one
  // second so steps timed after it, such as ending the refresh, have happened.
  void settle() {
    runloop::drain();
    runloop::runUntilIdle();
    runloop::advance(1);
  }
  std::shared_ptr<TKLocationsCell> cellAt(int row) {
    // The cast gives null when that row's cell is of another class.
    return std::dynamic_pointer_cast<TKLocationsCell>(list->tableView()->cellForRow({0, row}));
  }
  // Names are read from the controller's array, bounded by the table's row count. With a filter
  // applied this is the filtered list, not the shared one.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int row = 0; row < list->tableView()->numberOfRows(0); ++row)
      out.push_back(std::string(list->locationsArray().at(static_cast<std::size_t>(row))["name"].text()));
    return out;
  }
  // Three places: Snagov with a locality and 3287 views, Balta Albă with neither, and a restaurant
  // typed Restaurante. A search for Lac matches the first and third, and the type filter matches
  // only the third.
  void addPlaces() {
    auto& places = TKLocationsMutableArray::locationsArray();
    places.append(place(1, "Lacul Snagov", "Snagov", {}, 3287));
    places.append(place(2, "Balta Albă"));
    fm::Value restaurant = place(3, "Restaurant La Lac", "Snagov");
    restaurant.set("type_name", "Restaurante");
    places.append(restaurant);
  }

  fm::testing::LoopbackServer server;
  std::shared_ptr<TKLocationsTableViewController> list;
  std::shared_ptr<fm::ui::ViewController> other, memberFinder;
  std::shared_ptr<fm::ui::TabBarController> tabs;
  std::shared_ptr<fm::drawer::DrawerContainer> container;
  std::shared_ptr<fm::ui::Window> window;
};

TEST(PlacesListRows, EvenRowsAreGreyOddRowsWhite) {
  // Even rows give code 1 (grey) and odd rows code 0 (white); for example row 7 gives 0.
  EXPECT_EQ(tk::rowBackgroundCodeFor(0), 1);
  EXPECT_EQ(tk::rowBackgroundCodeFor(1), 0);
  EXPECT_EQ(tk::rowBackgroundCodeFor(2), 1);
  EXPECT_EQ(tk::rowBackgroundCodeFor(7), 0);
}

TEST_F(PlacesList, ListsTheSharedPlacesInEightyPointRowsOverAlternatingBackgrounds) {
  addPlaces();
  show();
  auto table = list->tableView();
  // Identity, not equality: with no search or type filter the controller shows the shared array
  // itself.
  EXPECT_TRUE(list->locationsArray().isList(TKLocationsMutableArray::locationsArray()))
      << "nothing filters: the shared list itself";
  ASSERT_EQ(table->numberOfRows(0), 3);
  EXPECT_EQ(table->rectForRow({0, 1}).height(), 80);
  // Row 0 takes the grey that code 1 stands for, and row 1 takes white.
  EXPECT_EQ(cellAt(0)->contentView()->backgroundColor(), tk::colorWithHexString("f0f0f0"));
  EXPECT_EQ(cellAt(1)->contentView()->backgroundColor(), fm::Color::white());
  EXPECT_EQ(cellAt(0)->location()->text(), "Localitate:Snagov");
  EXPECT_EQ(cellAt(0)->views()->text(), "3287 vizualizari");
  // Balta Albă has no locality, so its name sits lower, at y 20.
  EXPECT_EQ(cellAt(1)->name()->frame().y(), 20) << "no locality";
  EXPECT_EQ(table->separatorColor(), tk::colorWithHexString("d6d6d6"));
  ASSERT_TRUE(list->refreshControl());
  EXPECT_EQ(list->refreshControl()->title(), "Trage pentru a updata.");
  EXPECT_EQ(list->refreshControl()->superview(), table.get());
  EXPECT_TRUE(list->navigationController()->navigationBar().isTranslucent() == false);
}

TEST_F(PlacesList, PlacesAppendedToTheSharedListShowAtTheNextReload) {
  addPlaces();
  show();
  TKLocationsMutableArray::locationsArray().append(place(4, "Iazul Nou"));
  // The row count is read only at reload, so the appended fourth place is not yet a row.
  EXPECT_EQ(list->tableView()->numberOfRows(0), 3) << "not before the reload";
  list->tableView()->reloadData();
  EXPECT_EQ(names(), (std::vector<std::string>{"Lacul Snagov", "Balta Albă", "Restaurant La Lac", "Iazul Nou"}));
}

TEST_F(PlacesList, ComingOnScreenMakesTheListTheFindersDelegateAndTheFinderTheLeftDrawerOnce) {
  // Tab 0 first, so the list comes on screen only through the user's tab choice.
  show(0);
  EXPECT_EQ(container->left(), memberFinder);
  tabs->userSelectedTab(1);
  runloop::runUntilIdle();
  EXPECT_EQ(container->left(), tk::TKSideMenuManager::sharedLocationManager());
  EXPECT_EQ(tk::TKSideMenuManager::sharedLocationManager()->customLocationsSearchDelegate().lock(),
            std::static_pointer_cast<tk::TKLocationFinderCustomSearchDelegate>(list));
  tabs->userSelectedTab(0);
  tabs->userSelectedTab(1);
  runloop::runUntilIdle();
  // Leaving the tab and coming back must not add a second observer for drawer state.
  EXPECT_EQ(fm::ui::NotificationCenter::defaultCenter().observerCount(fm::drawer::kStateNotification), 1u);
}

TEST_F(PlacesList, APullWhoseReplyHasAnEmptyPlacesListEndsSetsTheDateAndReloads) {
  addPlaces();
  show();
  // An empty places list still counts as an update.
  server.setReply(200, R"({"valid": true, "locations": []})");
  auto refresh = list->refreshControl();
  int reloads = list->tableView()->reloadCount();
  fm::Date before = fm::Date::now();

  refresh->pull();
  EXPECT_TRUE(refresh->isRefreshing());
  settle();

  EXPECT_FALSE(refresh->isRefreshing());
  // rfind at position 0 is a prefix test; the title has two spaces after "update".
  EXPECT_EQ(refresh->title().rfind("Ultimul update  ", 0), 0u) << refresh->title();
  // The places date moves to at least the moment before the pull.
  EXPECT_GE(tk::ZPTManager::sharedManager().locationsUpdate(), before);
  EXPECT_GT(list->tableView()->reloadCount(), reloads);
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/mobileApi/locations/getAllLocations");
  // The empty reply adds nothing, so the three rows stay.
  EXPECT_EQ(list->tableView()->numberOfRows(0), 3);
}

// A reply without the places list is no update: the pull ends as after any failure, and the
// date stays for the next pull to ask from.
TEST_F(PlacesList, APullWhoseReplyCarriesNoPlacesListEndsAndKeepsTheDate) {
  addPlaces();
  show();
  // No locations key, a refusal, locations as an object, and a top-level array: none of them
  // carries a places list.
  for (const char* body : {R"({"valid": true})", R"({"valid": false, "errormessage": "Nu"})",
                           R"({"locations": {"id": 5}})", R"([{"id": 5}])"}) {
    server.setReply(200, body);
    // Each body gets a fresh baseline, so one body's result cannot hide another's.
    const fm::Date before = tk::ZPTManager::sharedManager().locationsUpdate();
    const int reloads = list->tableView()->reloadCount();
    list->refreshControl()->pull();
    settle();
    EXPECT_FALSE(list->refreshControl()->isRefreshing()) << body;
    EXPECT_EQ(tk::ZPTManager::sharedManager().locationsUpdate(), before) << body;
    EXPECT_EQ(list->tableView()->reloadCount(), reloads) << body;
    EXPECT_EQ(list->tableView()->numberOfRows(0), 3) << body;
  }
}

TEST_F(PlacesList, APullStoresTheRepliedPlacesAndListsTheNewOnes) {
  addPlaces();
  show();
  // The bare 7 is not a place and yields no row. The string "12" shows as 12 views and a null
  // count as 0.
  server.setReply(200, R"({"locations": [
      {"id": 900001, "name": "Iazul de la Moară", "pin": "pin_2", "views": "12", "images": []},
      7,
      {"id": 900002, "name": "Lacul Nou", "views": null, "images": null}]})");
  list->refreshControl()->pull();
  settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"Lacul Snagov", "Balta Albă", "Restaurant La Lac",
                                               "Iazul de la Moară", "Lacul Nou"}));
  EXPECT_EQ(cellAt(3)->views()->text(), "12 vizualizari");
  EXPECT_EQ(cellAt(4)->views()->text(), "0 vizualizari");

  // Stored too: a fresh load of the store knows them.
  TKLocationsMutableArray::locationsArray().removeAll();
  tk::TKCoreData::bringLocations();
  auto stored = TKLocationsMutableArray::locationsArray().firstWhere(
      [](const fm::Value& p) { return p["id"].intValue() == 900001; });
  EXPECT_EQ(stored["name"].text(), "Iazul de la Moară");
}

TEST_F(PlacesList, AFailedPullEndsTheRefreshAndChangesNothing) {
  addPlaces();
  show();
  // Points the host at a port nobody listens on, so the request fails to connect. The scheme is
  // cut because the override takes host and port only.
  fm::overrideServerHost(tk::testing::closedPortURL("").substr(std::string("http://").size()));
  fm::Date before = tk::ZPTManager::sharedManager().locationsUpdate();
  int reloads = list->tableView()->reloadCount();
  list->refreshControl()->pull();
  settle();
  EXPECT_FALSE(list->refreshControl()->isRefreshing());
  EXPECT_EQ(tk::ZPTManager::sharedManager().locationsUpdate(), before);
  EXPECT_EQ(list->tableView()->reloadCount(), reloads);
  EXPECT_EQ(list->tableView()->numberOfRows(0), 3);
  // The member who pulled is told, once.
  std::vector<std::string> told;
  // Only alert views among the window's overlays count as telling the member.
  for (const auto& v : window->overlays())
    if (auto alert = std::dynamic_pointer_cast<fm::ui::AlertView>(v)) told.push_back(alert->title() + " / " + alert->message());
  EXPECT_EQ(told, std::vector<std::string>{"Conexiune / Probleme cu conexiunea la internet."});
}

TEST_F(PlacesList, AFindersSearchClosesTheDrawerAndListsTheMatches) {
  addPlaces();
  show();
  container->setState(fm::drawer::kLeftOpen);
  // One second lets the drawer finish opening before the search runs.
  runloop::advance(1);
  TKLocationsMutableArray::searchString().replaceLast("Lac");

  // Kind 0 belongs to the members' finder, so the drawer stays open and the rows are unchanged.
  list->mustSearchInViewsFor(0);  // the members' kind: not for this list
  EXPECT_EQ(container->state(), fm::drawer::kLeftOpen);
  EXPECT_EQ(list->tableView()->numberOfRows(0), 3);

  // The finder's search button, as the list installed it.
  tk::TKSideMenuManager::sharedLocationManager()->userHitSearchButton();
  runloop::advance(1);
  EXPECT_EQ(container->state(), fm::drawer::kClosed);
  // Lac matches Lacul Snagov and Restaurant La Lac; Balta Albă's name and general information do
  // not contain it.
  EXPECT_EQ(names(), (std::vector<std::string>{"Lacul Snagov", "Restaurant La Lac"}));
}

TEST_F(PlacesList, ClosingTheDrawerAnyOtherWayListsTheCurrentFilterAgain) {
  addPlaces();
  show();
  container->setState(fm::drawer::kLeftOpen);
  runloop::advance(1);
  TKLocationsMutableArray::locationsType().append("Restaurante");
  // Changing the type filter while the drawer is open reloads nothing.
  EXPECT_EQ(list->tableView()->numberOfRows(0), 3) << "only when the drawer closes";
  container->close();
  runloop::advance(1);
  EXPECT_EQ(names(), std::vector<std::string>{"Restaurant La Lac"});
  // A filter makes the list show a copy, not the shared array.
  EXPECT_FALSE(list->locationsArray().isShared());

  TKLocationsMutableArray::locationsType().removeAll();
  // Opening the right drawer does not reload, so the single filtered row stays until the drawer
  // closes.
  container->setState(fm::drawer::kRightOpen);
  runloop::advance(1);
  EXPECT_EQ(list->tableView()->numberOfRows(0), 1) << "opening does not reload";
  container->close();
  runloop::advance(1);
  // With the filter cleared, closing the drawer lists all three places again.
  EXPECT_EQ(list->tableView()->numberOfRows(0), 3);
}

TEST_F(PlacesList, ATappedRowOpensThePlaceDetailWithItsRecord) {
  addPlaces();
  show();
  // Row 1 is Balta Albă, so the detail must carry that record.
  list->tableView()->userTappedRow({0, 1});
  runloop::advance(1);
  auto detail =
      std::dynamic_pointer_cast<tk::TKLocationDetailViewController>(list->navigationController()->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->nibName(), "TKLocationDetailViewController");
  EXPECT_EQ(detail->info()["name"].text(), "Balta Albă");

  list->navigationController()->popViewController(true);
  runloop::advance(1);
  // Returning from the detail clears the row selection.
  EXPECT_FALSE(list->tableView()->indexPathForSelectedRow()) << "back on the list, no row stays chosen";
}

TEST_F(PlacesList, ScrollingAThousandPlacesMakesNoMoreCellsThanTheVisibleRowsAndOne) {
  std::vector<fm::Value> many;
  for (int i = 0; i < 1000; ++i) many.push_back(place(i + 1, "Loc " + std::to_string(i)));
  TKLocationsMutableArray::locationsArray().append(many);
  show();
  auto table = list->tableView();
  int made = 0;
  // Counts every cell the table asks this factory for from here on.
  table->registerCell(TKLocationsTableViewController::kCellIdentifier, [&made](const std::string& id) {
    ++made;
    return std::make_shared<TKLocationsCell>(fm::ui::CellStyle::Default, id);
  });
  std::size_t most = 0;
  // A step of 37 points is less than a row's 80, so every row passes through view on the way down.
  for (double y = 0; y < table->maxContentOffset().y; y += 37) {
    table->setContentOffset({0, y});
    most = std::max(most, table->visibleCells().size());
  }
  // Cells are reused as rows scroll, so at most one more than the most ever visible at once may be
  // made.
  EXPECT_LE(static_cast<std::size_t>(made), most + 1);
}

}  // namespace
