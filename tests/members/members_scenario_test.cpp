// The members tab against the reference server: a signed-in member opens the list, pulls a
// change made on the server, narrows the list by name, opens a member's page and from it a place,
// a photo and a video.

#include <gtest/gtest.h>

#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "map/gallery/slide_show_view_controller.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "members/friend_detail/friend_detail_view_controller.h"
#include "members/friends_list/friends_cell.h"
#include "members/friends_list/friends_table_view_controller.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/files.h"
#include "platform/media/movie_player.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "platform/ui/tab_bar_controller.h"
#include "tests/picture/samples.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

class MembersScenario : public ScenarioTest {
 protected:
  void bootOnTheMembersTab() {
    presetSignedIn();
    boot();
    RUN("idle");
    RUN("wait 3");  // the first synchronisation has loaded the places and the members
    RUN("tab 3");
    RUN("wait 1");
    RUN("idle");
  }
  std::shared_ptr<fm::ui::NavigationController> membersNavigation() {
    auto container = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
    auto tabs = std::dynamic_pointer_cast<fm::ui::TabBarController>(container->centre());
    return std::dynamic_pointer_cast<fm::ui::NavigationController>(tabs->viewControllers().at(3));
  }
  std::shared_ptr<TKFriendsTableViewController> membersList() {
    return std::dynamic_pointer_cast<TKFriendsTableViewController>(membersNavigation()->viewControllers().front());
  }
  template <class Screen>
  std::shared_ptr<Screen> top() {
    return std::dynamic_pointer_cast<Screen>(membersNavigation()->topViewController());
  }
  // Narrows the list with the member finder's search.
  void searchMembers(const std::string& text) {
    RUN("drawer left");
    RUN("wait 0.5");
    RUN("tap Caută un membru");
    RUN("type " + text);
    RUN("toolbar Caută");
    RUN("wait 0.5");
  }
  std::string rowText(int row) {
    return friendActivityLine(membersList()->friendsArray().at(static_cast<std::size_t>(row)));
  }
};

TEST_F(MembersScenario, AMemberFindsAnotherOpensTheirPageAndItsPlacePhotoAndVideo) {
  bootOnTheMembersTab();
  RUN("expect-state membersListRows 30");
  RUN("expect Adriana Tudor");

  // A comment Maria writes on the server shows in her row after a pull.
  ASSERT_TRUE(post("/mobileApi/comments/addComment",
                   {{"locationid", "2"}, {"userid", "2"}, {"comment", "Crapi frumoși azi dimineață."}, {"source", "app"}})["valid"]
                  .boolValue());
  const int asked = requestsTo("/mobileApi/users/getAllUsers");
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  EXPECT_EQ(requestsTo("/mobileApi/users/getAllUsers"), asked + 1);
  EXPECT_FALSE(membersList()->refreshControl()->isRefreshing());
  RUN("expect-state membersListRows 30");

  searchMembers("Maria");
  RUN("idle");
  RUN("expect-state membersListRows 1");
  EXPECT_EQ(rowText(0), "9 Locatii | 6 Fotografii | 8 Comentarii");

  RUN("row 0 0");
  RUN("wait 1");
  RUN("idle");
  auto page = top<TKFriendDetailViewController>();
  ASSERT_TRUE(page);
  RUN("expect-state memberPage.name \"Maria Ionescu\"");
  RUN("expect-state memberPage.comments 8");
  RUN("expect-state memberPage.sections [\"Locații\", \"Fotografii\", \"Video-uri\"]");
  RUN("expect Membru din");
  EXPECT_EQ(page->locationsAdded()->text(), "9");
  EXPECT_EQ(page->locationsArrayInfo().size(), 9u) << "every place of hers is a known place";
  EXPECT_TRUE(std::dynamic_pointer_cast<fm::ui::ImageView>(
                  page->medalsHolderView()->viewWithTag(TKFriendDetailViewController::kFirstMedalTag + 2))
                  ->image())
      << "her third medal is drawn";
  EXPECT_TRUE(page->imageViewHolder()->image()) << "her picture came from the server";

  // The first place row opens that place.
  const fm::Value firstPlace = page->locationsArrayInfo().front();
  RUN("row 0 0");
  RUN("wait 1");
  auto detail = top<TKLocationDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->info()["id"].intValue(), firstPlace["id"].intValue());
  RUN("back");
  RUN("wait 1");
  RUN("idle");
  ASSERT_EQ(top<TKFriendDetailViewController>(), page);
  EXPECT_FALSE(page->tableView()->indexPathForSelectedRow()) << "back from the place, its row is not chosen";

  // The third photo opens the gallery at its large photo.
  RUN("scroll 1 0");
  RUN("tap #12");
  RUN("wait 1");
  auto gallery = top<TKSlideShowViewController>();
  ASSERT_TRUE(gallery);
  EXPECT_EQ(gallery->info().at(2).text(), page->largePhotosArray().at(2).text());
  RUN("back");
  RUN("wait 1");
  RUN("idle");

  // The first video plays full screen until it ends.
  RUN("scroll 2 0");
  RUN("tap #10000");
  RUN("wait 1");
  RUN("expect-state memberPage.playing true");
  ASSERT_TRUE(page->moviePlayer());
  EXPECT_EQ(page->moviePlayer()->contentURL(), page->moviesArray().at(0).text());
  RUN("movie-end");
  RUN("expect-state memberPage.playing false");
  EXPECT_EQ(page->moviePlayer()->view()->superview(), nullptr);

  RUN("back");
  RUN("wait 1");
  RUN("expect-state membersListRows 1");
}

// A member's picture is whatever the server (or anyone on the way) sends: one whose image data
// inflates far past its one pixel is refused undecoded, and the page shows no picture.
TEST_F(MembersScenario, AMembersPictureThatInflatesFarPastItsPixelsIsNotShown) {
  bootOnTheMembersTab();
  searchMembers("Maria");
  RUN("idle");
  RUN("expect-state membersListRows 1");
  const std::string address = membersList()->friendsArray().at(0)["profile_image"].description();
  const std::string prefix = "/media/seed/";
  const auto at = address.find(prefix);
  ASSERT_NE(at, std::string::npos) << address;
  // The server keeps a seed picture once drawn: this one it serves as it is.
  const std::string file = serverDataDir() + prefix + address.substr(at + prefix.size());
  const std::string bomb = fm::picture::samples::pngBomb(64u << 20);
  ASSERT_TRUE(fm::files::writeAtomically(file, std::string_view(bomb)).ok());

  RUN("row 0 0");
  RUN("wait 1");
  RUN("idle");
  auto page = top<TKFriendDetailViewController>();
  ASSERT_TRUE(page);
  RUN("expect-state memberPage.name \"Maria Ionescu\"");
  EXPECT_FALSE(page->imageViewHolder()->image()) << "the picture was decoded";
  RUN("back");
  RUN("wait 1");
}

// A members update whose reply carries no members list has failed, whatever its status: the
// automatic update and a pull both end without moving the members date, and the next pull asks
// from the old date.
TEST_F(MembersScenario, AMembersUpdateRefusedByTheServerMovesNoDateAndTheNextPullAsksAgain) {
  const std::string path = "/mobileApi/users/getAllUsers";
  presetSignedIn();
  const fm::Date before = ZPTManager::sharedManager().friendsUpdate();
  const std::string beforeText = fm::calendar::format(before, "yyyyMMdd");
  stubReply(path, 401, R"({"valid":false,"errormessage":"Cheia de acces nu este valida."})");
  bootOnTheMembersTab();
  ASSERT_EQ(requestsTo(path), 1) << "the automatic update of an old members date";
  EXPECT_EQ(ZPTManager::sharedManager().friendsUpdate(), before);
  RUN("expect-state membersListRows 30");

  stubReply(path, 200, R"({"valid":true,"users":{"7":{"id":7,"nume":"Ion"}}})");
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  EXPECT_FALSE(membersList()->refreshControl()->isRefreshing());
  EXPECT_EQ(ZPTManager::sharedManager().friendsUpdate(), before);
  RUN("expect Eroare");
  RUN("alert Ok");

  clearStub(path);
  const fm::Date pulled = fm::Date::now();
  RUN("pull");
  RUN("wait 1");
  RUN("idle");
  const auto forms = formsSentTo(path);
  ASSERT_EQ(forms.size(), 3u);
  for (const auto& form : forms)
    EXPECT_EQ(formField(form, "date"), beforeText) << "every update asks from the date of the last one that took";
  EXPECT_GE(ZPTManager::sharedManager().friendsUpdate(), pulled);
  EXPECT_FALSE(membersList()->refreshControl()->isRefreshing());
  RUN("expect-state membersListRows 30");
}

// A member's video plays full screen over the video service's still of it, never its address;
// "Gata" ends it as its end would. Without the service (the server stopped) the player shows a
// dark frame with its play mark instead.
TEST_F(MembersScenario, AVideoShowsItsStillAndGataEndsIt) {
  bootOnTheMembersTab();
  searchMembers("Maria");
  RUN("row 0 0");
  RUN("wait 1");
  RUN("idle");
  auto page = top<TKFriendDetailViewController>();
  ASSERT_TRUE(page);
  for (bool serviceUp : {true, false}) {
    SCOPED_TRACE(serviceUp ? "with the video service" : "without it");
    if (!serviceUp) stopServer();
    RUN("scroll 2 0");
    RUN("tap #10000");
    RUN("wait 1");
    RUN("idle");
    RUN("expect-state memberPage.playing true");
    auto player = page->moviePlayer();
    ASSERT_TRUE(player);
    auto view = player->view();
    EXPECT_EQ(view->frameInWindow(), fm::ui::Application::shared().keyWindow()->bounds());
    EXPECT_FALSE(run("expect " + player->contentURL()).ok()) << "the address is not shown";
    if (serviceUp) {
      ASSERT_TRUE(view->stillView()->image());
      EXPECT_EQ(view->stillView()->image()->pixelWidth(), 480)
          << "the service's still of that video, as large as the player shows it (not the thumbnail)";
      EXPECT_FALSE(view->stillView()->isHidden());
      EXPECT_TRUE(view->playMark()->isHidden());
    } else {
      EXPECT_FALSE(view->stillView()->image());
      EXPECT_FALSE(view->playMark()->isHidden());
    }
    RUN("tap Gata");
    RUN("idle");
    RUN("expect-state memberPage.playing false");
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(top<TKFriendDetailViewController>(), page);
  }
}

// After a video has played on the member's own page, its back arrow still leaves the account
// area: afterwards a place page has its account button, and its "Vezi pe hartă" keeps the places
// list's navigation bar.
TEST_F(ScenarioTest, LeavingTheOwnPageAfterAVideoLeavesTheAccountArea) {
  presetSignedIn();
  boot();
  RUN("idle");
  RUN("wait 3");
  RUN("drawer right");
  RUN("wait 1");
  RUN("tap Profilul meu");
  RUN("wait 1");
  RUN("idle");
  RUN("expect-state isFromRightSideMenu true");
  RUN("expect-state memberPage.sections [\"Locații\", \"Fotografii\", \"Video-uri\"]");
  RUN("scroll 2 0");
  RUN("tap #10000");
  RUN("wait 1");
  RUN("expect-state memberPage.playing true");
  RUN("movie-end");
  RUN("expect-state memberPage.playing false");

  RUN("tap @back-arrow");
  RUN("wait 1");
  RUN("idle");
  RUN("expect-state isFromRightSideMenu false");

  RUN("drawer close");
  RUN("wait 1");
  RUN("tab 1");
  RUN("wait 1");
  RUN("row 0 0");
  RUN("wait 1");
  auto tabs = rootTabs();
  auto places = std::dynamic_pointer_cast<fm::ui::NavigationController>(tabs->viewControllers().at(1));
  auto detail = std::dynamic_pointer_cast<TKLocationDetailViewController>(places->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_TRUE(detail->navigationItem().rightBarButtonItem()) << "the account button";
  RUN("tap Vezi pe hartă");
  RUN("wait 1");
  RUN("idle");
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_EQ(places->viewControllers().size(), 1u);
  EXPECT_FALSE(places->isNavigationBarHidden()) << "the places list keeps its bar";
}

}  // namespace
}  // namespace tk::testing
