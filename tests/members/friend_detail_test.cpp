// The member page: its sections for every mix of places, photos and videos, the places search,
// the counters' texts, the picture, the medals, the media it opens and the two ways it is left.

#include "members/friend_detail/friend_detail_view_controller.h"

#include <gtest/gtest.h>

#include "core/cache/ftw_cache.h"
#include "core/state/locations_mutable_array.h"
#include "core/state/zpt_manager.h"
#include "core/util/hex_color.h"
#include "map/gallery/slide_show_view_controller.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/archive.h"
#include "platform/media/movie_player.h"
#include "platform/ui/ui.h"
#include "tests/images/test_images.h"
#include "tests/places/places_fixture.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using tk::MemberSection;
using tk::TKFriendDetailViewController;
using tk::TKLocationsMutableArray;
using tk::ZPTManager;

fm::Value links(const std::string& stem, int n) {
  fm::Value out = fm::Value::newList();
  for (int i = 0; i < n; ++i) out.append("http://127.0.0.1:9/" + stem + std::to_string(i) + ".png");
  return out;
}

fm::Value list(std::initializer_list<fm::Value> values) {
  fm::Value out = fm::Value::newList();
  for (const auto& v : values) out.append(v);
  return out;
}

class MemberPage : public tk::testing::PlacesTest {
 protected:
  void SetUp() override {
    PlacesTest::SetUp();
    auto& known = TKLocationsMutableArray::locationsArray();
    known.removeAll();
    for (long long id : {1, 2, 3}) known.append(place(id, "Balta " + std::to_string(id), "Sat"));
  }
  void TearDown() override {
    fm::media::simulation::resetMoviePlayers();
    window.reset();
    container.reset();
    TKLocationsMutableArray::locationsArray().removeAll();
    ZPTManager::sharedManager().setIsFromRightSideMenu(false);
    PlacesTest::TearDown();
  }

  // A member record as it arrives in a reply: plain lists.
  static fm::Value member(fm::Value places, int photos, int videos, long long comments = 0) {
    return fm::Value::dict({{"id", 5LL},
                            {"nume", "Ana Pescaru"},
                            {"data_inregistrare", "1396569600"},
                            {"numberofcomments", comments},
                            {"locatii", places},
                            {"images", links("t", photos)},
                            {"largeimages", links("l", photos)},
                            {"movies", links("v", videos)},
                            {"profile_image", ""}});
  }

  // The members tab with the page pushed on its list. Without `idle` the main queue has not run
  // since, so the places search has not handed its matches over yet.
  void pushInMembersTab(fm::Value record, bool idle = true) {
    root = std::make_shared<fm::ui::ViewController>();
    navigation = std::make_shared<fm::ui::NavigationController>(root);
    tabs = std::make_shared<fm::ui::TabBarController>();
    tabs->setViewControllers({navigation});
    container = fm::drawer::DrawerContainer::make(tabs, std::make_shared<fm::ui::ViewController>(),
                                                  std::make_shared<fm::ui::ViewController>());
    showWindow();
    page = TKFriendDetailViewController::initWithNibName("TKFriendDetailViewController", std::move(record));
    navigation->pushViewController(page, false);
    page->view();
    if (idle) runloop::runUntilIdle();
  }
  // The own page, as the account menu presents it over the application.
  void presentAsOwnPage(fm::Value record) {
    tabs = std::make_shared<fm::ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<fm::ui::NavigationController>(std::make_shared<fm::ui::ViewController>())});
    container = fm::drawer::DrawerContainer::make(tabs, std::make_shared<fm::ui::ViewController>(),
                                                  std::make_shared<fm::ui::ViewController>());
    showWindow();
    ZPTManager::sharedManager().setIsFromRightSideMenu(true);
    page = TKFriendDetailViewController::initWithNibName("TKFriendDetailViewController", std::move(record));
    navigation = std::make_shared<fm::ui::NavigationController>(page);
    container->present(navigation, false);
    runloop::runUntilIdle();
  }
  void showWindow() {
    window = std::make_shared<fm::ui::Window>();
    window->setRootViewController(container);
    window->makeKeyAndVisible();
    runloop::runUntilIdle();
  }
  void settle() {
    runloop::drain();
    runloop::runUntilIdle();
    runloop::advance(1);
  }

  std::vector<std::string> headers() {
    std::vector<std::string> out;
    auto table = page->tableView();
    for (int s = 0; s < table->numberOfSections(); ++s) {
      auto header = page->viewForHeader(*table, s);
      auto label = header ? std::dynamic_pointer_cast<fm::ui::Label>(header->subviews().at(0)) : nullptr;
      out.push_back(label ? label->text() : "?");
    }
    return out;
  }
  std::vector<int> rows() {
    std::vector<int> out;
    auto table = page->tableView();
    for (int s = 0; s < table->numberOfSections(); ++s) out.push_back(table->numberOfRows(s));
    return out;
  }
  std::shared_ptr<tk::TKLocationsCell> cell(int section, int row) {
    return std::dynamic_pointer_cast<tk::TKLocationsCell>(page->cellForRow(*page->tableView(), {section, row}));
  }

  std::shared_ptr<fm::ui::ViewController> root;
  std::shared_ptr<fm::ui::NavigationController> navigation;
  std::shared_ptr<fm::ui::TabBarController> tabs;
  std::shared_ptr<fm::drawer::DrawerContainer> container;
  std::shared_ptr<fm::ui::Window> window;
  std::shared_ptr<TKFriendDetailViewController> page;
};

TEST(MemberPageRules, SectionsShowOnlyTheKindsWithSomethingInOrder) {
  using S = MemberSection;
  struct Case {
    long long places, photos, videos;
    std::vector<S> sections;
  } cases[] = {
      {2, 3, 1, {S::Places, S::Photos, S::Videos}},
      {0, 3, 1, {S::Photos, S::Videos}},
      {0, 3, 0, {S::Photos}},
      {0, 0, 4, {S::Videos}},
      {0, 0, 0, {}},
      {1, 0, 0, {S::Places}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tk::memberPageSections(c.places, c.photos, c.videos), c.sections)
        << c.places << " " << c.photos << " " << c.videos;
}

TEST(MemberPageRules, PlacesMatchByIntegerValueInTheOrderOfTheKnownPlaces) {
  std::vector<fm::Value> known;
  for (fm::Value id : {fm::Value(3LL), fm::Value("1"), fm::Value(2LL), fm::Value()})
    known.push_back(fm::Value::dict({{"id", id}}));
  auto ids = [](const std::vector<fm::Value>& places) {
    std::vector<long long> out;
    for (const auto& p : places) out.push_back(p["id"].intValue());
    return out;
  };
  EXPECT_EQ(ids(tk::placesWithIds(known, list({fm::Value("2"), fm::Value(3LL), fm::Value(1LL)}))),
            (std::vector<long long>{3, 1, 2}));
  EXPECT_TRUE(tk::placesWithIds(known, list({fm::Value(998LL), fm::Value("999")})).empty());
  EXPECT_TRUE(tk::placesWithIds(known, fm::Value::newList()).empty());
  EXPECT_TRUE(tk::placesWithIds(known, list({fm::Value("x")})).empty()) << "a place without id never matches";
}

TEST(MemberPageRules, OnlyANonEmptyTextOtherThanZeroIsAPicture) {
  EXPECT_FALSE(tk::isProfilePictureAddress(fm::Value()));
  EXPECT_FALSE(tk::isProfilePictureAddress(fm::Value::null()));
  EXPECT_FALSE(tk::isProfilePictureAddress(fm::Value("")));
  EXPECT_FALSE(tk::isProfilePictureAddress(fm::Value("0")));
  EXPECT_FALSE(tk::isProfilePictureAddress(fm::Value(0LL)));
  EXPECT_TRUE(tk::isProfilePictureAddress(fm::Value("http://127.0.0.1/p.png")));
}

TEST_F(MemberPage, EveryMixOfPlacesPhotosAndVideosHasItsSections) {
  struct Case {
    const char* what;
    fm::Value places;
    int photos, videos;
    std::vector<std::string> headers;
    std::vector<int> rows;
  } cases[] = {
      {"all three", list({fm::Value(1LL), fm::Value("3")}), 2, 1, {"Locații", "Fotografii", "Video-uri"}, {2, 1, 1}},
      {"photos and videos", fm::Value::newList(), 2, 1, {"Fotografii", "Video-uri"}, {1, 1}},
      {"only photos", fm::Value(), 3, 0, {"Fotografii"}, {1}},
      {"only videos", fm::Value::newList(), 0, 2, {"Video-uri"}, {1}},
      {"none", fm::Value::newList(), 0, 0, {}, {}},
  };
  for (const Case& c : cases) {
    pushInMembersTab(member(c.places, c.photos, c.videos));
    settle();
    EXPECT_EQ(headers(), c.headers) << c.what;
    EXPECT_EQ(rows(), c.rows) << c.what;
    EXPECT_EQ(page->tableView()->tableHeaderView(), page->headerView()) << c.what;
    // The strips are the media cells of their kind, built once and kept.
    const int first = c.places.count() > 0 ? 1 : 0;
    if (c.photos > 0) {
      auto strip = cell(first, 0);
      ASSERT_TRUE(strip) << c.what;
      EXPECT_EQ(strip->reuseIdentifier(), tk::reuseIdentifierForMediaCellType(tk::MediaCellType::PhotoStrip));
      EXPECT_EQ(strip->scrollView()->subviews().size(), static_cast<std::size_t>(c.photos));
      EXPECT_EQ(cell(first, 0), strip);
      EXPECT_EQ(page->picsSlideShowCache(), strip);
    }
    if (c.videos > 0) {
      auto strip = cell(static_cast<int>(c.headers.size()) - 1, 0);
      ASSERT_TRUE(strip) << c.what;
      EXPECT_EQ(strip->reuseIdentifier(), tk::reuseIdentifierForMediaCellType(tk::MediaCellType::VideoStrip));
      EXPECT_EQ(page->moviesSlideShowCache(), strip);
    }
    navigation->popViewController(false);
    settle();
  }
}

TEST_F(MemberPage, PlaceRowsAppearWhenTheSearchEndsInTheOrderOfTheKnownPlaces) {
  pushInMembersTab(member(list({fm::Value("3"), fm::Value(1LL)}), 1, 0), false);
  EXPECT_FALSE(page->placesSearchEnded());
  EXPECT_EQ(headers(), (std::vector<std::string>{"Locații", "Fotografii"}));
  EXPECT_EQ(rows(), (std::vector<int>{0, 1})) << "no place rows before the search has ended";
  settle();
  ASSERT_TRUE(page->placesSearchEnded());
  EXPECT_EQ(rows(), (std::vector<int>{2, 1}));
  EXPECT_EQ(page->tableView()->lastReloadAnimation(), fm::ui::RowAnimation::Automatic);
  EXPECT_EQ(cell(0, 0)->name()->text(), "Balta 1");
  EXPECT_EQ(cell(0, 1)->name()->text(), "Balta 3");
  EXPECT_EQ(cell(0, 0)->contentView()->backgroundColor(), fm::Color::white());
  EXPECT_EQ(cell(0, 1)->contentView()->backgroundColor(), tk::colorWithHexString("f0f0f0"));
}

TEST_F(MemberPage, IdsOfNoKnownPlaceLeaveNoPlacesSectionButTheCounterKeepsTheirCount) {
  pushInMembersTab(member(list({fm::Value(998LL), fm::Value("999")}), 2, 0), false);
  EXPECT_EQ(headers(), (std::vector<std::string>{"Locații", "Fotografii"}));
  EXPECT_EQ(rows(), (std::vector<int>{0, 1}));
  settle();
  EXPECT_EQ(headers(), (std::vector<std::string>{"Fotografii"}));
  EXPECT_EQ(page->numberOfLocations(), 0);
  EXPECT_EQ(page->locationsAdded()->text(), "2");
  EXPECT_EQ(page->numberOfLocationsText()->text(), tk::kPlacesPlural);
}

TEST_F(MemberPage, ACountOfOneTakesTheSingularText) {
  struct Case {
    int count;
    const char *photos, *comments, *places;
  } cases[] = {
      {1, tk::kPhotosSingular, tk::kCommentsSingular, tk::kPlacesSingular},
      {0, tk::kPhotosPlural, tk::kCommentsPlural, tk::kPlacesPlural},
      {2, tk::kPhotosPlural, tk::kCommentsPlural, tk::kPlacesPlural},
  };
  for (const Case& c : cases) {
    fm::Value ids = fm::Value::newList();
    for (int i = 0; i < c.count; ++i) ids.append(static_cast<long long>(i + 1));
    pushInMembersTab(member(ids, c.count, 0, c.count));
    const std::string n = std::to_string(c.count);
    EXPECT_EQ(page->photosAdded()->text(), n);
    EXPECT_EQ(page->commentsAdded()->text(), n);
    EXPECT_EQ(page->locationsAdded()->text(), n);
    EXPECT_EQ(page->numberOfPicsText()->text(), c.photos);
    EXPECT_EQ(page->numberOfCommentsText()->text(), c.comments);
    EXPECT_EQ(page->numberOfLocationsText()->text(), c.places);
    EXPECT_EQ(page->name()->text(), "Ana Pescaru");
    EXPECT_EQ(page->registrationDate()->text().rfind("Membru din ", 0), 0u);
    navigation->popViewController(false);
    settle();
  }
}

TEST_F(MemberPage, ListsKeptAsArchivesReadLikePlainLists) {
  fm::Value record = member(fm::Value(), 0, 0);
  record.set("images", fm::Value(fm::archive::archiveList(links("t", 2))));
  record.set("movies", fm::Value(fm::archive::archiveList(links("v", 1))));
  record.set("locatii", fm::Value(fm::archive::archiveList(list({fm::Value(2LL)}))));
  pushInMembersTab(record);
  settle();
  EXPECT_EQ(page->numberOfPhotos(), 2);
  EXPECT_EQ(page->numberOfVideos(), 1);
  EXPECT_EQ(rows(), (std::vector<int>{1, 1, 1}));
}

TEST_F(MemberPage, OnlyARealPictureAddressIsDownloaded) {
  tk::testing::ImageServer images;
  images.serve("/p.png", 200, tk::testing::pngBytes(8, 8, 200, 10, 10));
  images.serve("/0", 200, tk::testing::pngBytes(8, 8, 200, 10, 10));
  for (fm::Value picture : {fm::Value("0"), fm::Value(""), fm::Value(0LL), fm::Value()}) {
    fm::Value record = member(fm::Value::newList(), 0, 0);
    record.set("profile_image", picture);
    pushInMembersTab(record);
    settle();
    EXPECT_EQ(page->imageViewHolder()->image(), nullptr) << picture.description();
    navigation->popViewController(false);
  }
  fm::Value record = member(fm::Value::newList(), 0, 0);
  record.set("profile_image", images.url("/p.png"));
  pushInMembersTab(record);
  ASSERT_TRUE(tk::testing::runUntil([&] { return page->imageViewHolder()->image() != nullptr; }));
  EXPECT_TRUE(page->imageViewHolder()->clipsToBounds());
  EXPECT_EQ(images.hits("/p.png"), 1);

  record.set("profile_image", tk::testing::closedPortURL("/p.png"));
  pushInMembersTab(record);
  settle();
  EXPECT_EQ(page->imageViewHolder()->image(), nullptr) << "a failed download leaves the picture empty";
}

TEST_F(MemberPage, SixMedalsFillTheFourPlacesOfTheHolderAndUnknownNamesShowNothing) {
  fm::Value record = member(fm::Value::newList(), 0, 0);
  record.set("medalii", list({fm::Value("medalie_aur"), fm::Value("medalie_nu_exista"), fm::Value("medalie_bronz"),
                              fm::Value("medalie_fotograf"), fm::Value("medalie_explorator"),
                              fm::Value("medalie_comentator")}));
  pushInMembersTab(record);
  auto holder = page->medalsHolderView();
  ASSERT_TRUE(holder);
  std::vector<std::string> shown;
  for (int tag = TKFriendDetailViewController::kFirstMedalTag;; ++tag) {
    auto slot = std::dynamic_pointer_cast<fm::ui::ImageView>(holder->viewWithTag(tag));
    if (!slot) break;
    shown.push_back(slot->image() ? slot->image()->name() : "-");
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"medalie_aur", "-", "medalie_bronz", "medalie_fotograf"}));
}

TEST_F(MemberPage, APlaceRowOpensThePlaceAndAPhotoTheGalleryAtThatPhoto) {
  pushInMembersTab(member(list({fm::Value(2LL)}), 3, 0));
  settle();
  page->didSelectRow(*page->tableView(), {0, 0});
  settle();
  auto detail = std::dynamic_pointer_cast<tk::TKLocationDetailViewController>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->info()["name"].text(), "Balta 2");
  EXPECT_TRUE(page->isNotLeavingAccount());
  navigation->popViewController(false);
  settle();

  page->tableView()->selectRow(fm::ui::IndexPath{1, 0}, false);
  page->didSelectRow(*page->tableView(), {1, 0});  // the photo strip's row opens nothing
  settle();
  EXPECT_EQ(navigation->topViewController(), page);
  EXPECT_FALSE(page->tableView()->indexPathForSelectedRow());

  auto strip = cell(1, 0);
  auto third = std::dynamic_pointer_cast<fm::ui::Button>(strip->scrollView()->viewWithTag(tk::CellTag::FirstPhoto + 2));
  ASSERT_TRUE(third);
  third->sendActions(fm::ui::ControlEvent::TouchUpInside);
  settle();
  auto gallery = std::dynamic_pointer_cast<tk::TKSlideShowViewController>(navigation->topViewController());
  ASSERT_TRUE(gallery);
  EXPECT_EQ(gallery->info().count(), 3u);
  EXPECT_EQ(gallery->info().at(0).text(), page->largePhotosArray().at(0).text());
  EXPECT_DOUBLE_EQ(gallery->slideShowScrollView()->contentOffset().x, 2 * fm::ui::Screen::main().bounds().size.width);
}

TEST_F(MemberPage, AVideoPlaysFullScreenUntilItEndsAndThenLeavesThePage) {
  pushInMembersTab(member(fm::Value::newList(), 0, 2));
  settle();
  page->userDidTouchDownMediaCellOfType(tk::MediaKind::Video, 1);
  settle();
  auto player = page->moviePlayer();
  ASSERT_TRUE(player);
  EXPECT_EQ(player->contentURL(), page->moviesArray().at(1).text());
  EXPECT_TRUE(player->isFullscreen());
  EXPECT_EQ(player->playbackState(), fm::media::PlaybackState::Playing);
  EXPECT_EQ(player->controlStyle(), fm::media::ControlStyle::Embedded);
  EXPECT_TRUE(page->isNotLeavingAccount());
  EXPECT_EQ(fm::ui::NotificationCenter::defaultCenter().observerCount(fm::media::kPlaybackDidFinishNotification), 1u);

  ASSERT_TRUE(fm::media::simulation::finishPlayback());
  settle();
  EXPECT_EQ(player->view()->superview(), nullptr);
  EXPECT_EQ(fm::ui::NotificationCenter::defaultCenter().observerCount(fm::media::kPlaybackDidFinishNotification), 0u);
  EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(MemberPage, LeavingEmptiesTheFileCacheAndComingBackBuildsTheStripsAgain) {
  pushInMembersTab(member(fm::Value::newList(), 2, 1));
  settle();
  auto photos = page->picsSlideShowCache();
  ASSERT_TRUE(photos);
  tk::FTWCache::setObject(fm::Bytes{1, 2, 3}, "kept");
  ASSERT_TRUE(tk::FTWCache::objectForKey("kept"));

  page->userDidTouchDownMediaCellOfType(tk::MediaKind::Photo, 0);
  settle();
  EXPECT_FALSE(tk::FTWCache::objectForKey("kept"));
  EXPECT_FALSE(page->picsSlideShowCache());
  EXPECT_FALSE(page->moviesSlideShowCache());
  navigation->popViewController(false);
  settle();
  ASSERT_TRUE(page->picsSlideShowCache());
  EXPECT_NE(page->picsSlideShowCache(), photos);
}

TEST_F(MemberPage, InTheMembersTabTheBackButtonPopsAndTheDrawerButtonShows) {
  pushInMembersTab(member(fm::Value::newList(), 0, 0));
  ASSERT_EQ(page->navigationItem().leftBarButtonItems().size(), 1u);
  EXPECT_EQ(page->navigationItem().leftBarButtonItems()[0]->image()->name(), "back-arrow");
  ASSERT_EQ(page->navigationItem().rightBarButtonItems().size(), 1u);
  EXPECT_EQ(page->navigationItem().rightBarButtonItems()[0]->image()->name(), "friendsNavigationBarButtonItem");
  EXPECT_FALSE(tabs->tabBar().isHidden());
  page->backButtonPressed();
  settle();
  EXPECT_EQ(navigation->topViewController(), root);
  EXPECT_FALSE(ZPTManager::sharedManager().isFromRightSideMenu());
}

TEST_F(MemberPage, TheOwnPageKeepsTheAccountAreaThroughAPlaceAndItsBackButtonLeavesIt) {
  presentAsOwnPage(member(list({fm::Value(1LL)}), 0, 0));
  settle();
  EXPECT_TRUE(page->navigationItem().rightBarButtonItems().empty()) << "no drawer button in the account area";
  EXPECT_FALSE(navigation->isNavigationBarHidden());

  page->didSelectRow(*page->tableView(), {0, 0});
  settle();
  ASSERT_TRUE(std::dynamic_pointer_cast<tk::TKLocationDetailViewController>(navigation->topViewController()));
  EXPECT_TRUE(ZPTManager::sharedManager().isFromRightSideMenu()) << "opening a place keeps the account area";
  navigation->popViewController(false);
  settle();
  EXPECT_TRUE(ZPTManager::sharedManager().isFromRightSideMenu());
  EXPECT_FALSE(page->isNotLeavingAccount());

  ZPTManager::sharedManager().setIsTimeToCloseRightMenuViewController(true);
  page->backButtonPressed();
  settle();
  EXPECT_FALSE(ZPTManager::sharedManager().isFromRightSideMenu());
  EXPECT_FALSE(ZPTManager::sharedManager().isTimeToCloseRightMenuViewController());
  EXPECT_EQ(container->presentedViewController(), nullptr);
  ASSERT_FALSE(window->layer().transitions().empty());
  const fm::ui::Transition& slide = window->layer().transitions().back();
  EXPECT_EQ(slide.subtype, fm::ui::TransitionSubtype::FromRight);
  EXPECT_EQ(slide.timing, fm::ui::TimingFunction::EaseInEaseOut);
  EXPECT_DOUBLE_EQ(slide.duration, 0.3);
}

TEST_F(MemberPage, APageWithNoRecordShowsZerosAndNoSections) {
  presentAsOwnPage(fm::Value());
  settle();
  EXPECT_EQ(page->tableView()->numberOfSections(), 0);
  EXPECT_EQ(page->photosAdded()->text(), "0");
  EXPECT_EQ(page->name()->text(), "");
  EXPECT_EQ(page->registrationDate()->text(), "");
}

}  // namespace
