// The photo gallery and the video page on the phone, with photos from the reference server.

#include <gtest/gtest.h>

#include "core/state/zpt_manager.h"
#include "map/gallery/slide_show_view_controller.h"
#include "map/gallery/youtube_movies_player_view_controller.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/settings.h"
#include "platform/media/movie_player.h"
#include "platform/media/video_page.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "tests/scenario/scenario_fixture.h"

namespace tk::testing {
namespace {

namespace runloop = fm::dispatch::runloop;
using fm::ui::ImageView;
using fm::ui::InterfaceOrientation;

#define RUN_OR_NULL(line)                                       \
  do {                                                          \
    auto r_ = run(line);                                        \
    EXPECT_TRUE(r_.ok()) << (line);                             \
  } while (0)

class GalleryTest : public ScenarioTest {
 protected:
  // A signed-in member: the map then shows itself rather than the sign-in screen.
  void SetUp() override {
    ScenarioTest::SetUp();
    presetSignedIn();
  }
  std::shared_ptr<fm::ui::TabBarController> tabs() {
    auto root = std::static_pointer_cast<fm::drawer::DrawerContainer>(ZPTManager::sharedManager().mainTabMenu());
    return std::dynamic_pointer_cast<fm::ui::TabBarController>(root->centre());
  }
  std::shared_ptr<fm::ui::NavigationController> mapNavigation() {
    return std::dynamic_pointer_cast<fm::ui::NavigationController>(tabs()->viewControllers().at(0));
  }
  // Opens the gallery as the place page does: made, filled, moved to `index`, pushed.
  std::shared_ptr<TKSlideShowViewController> open(const fm::Value& photos, int index) {
    auto gallery = TKSlideShowViewController::initWithInfo(photos);
    gallery->populateScrollViewWithinfo();
    gallery->scrollToPhotoIndex(index);
    RUN_OR_NULL("wait 3");  // the first synchronisation's overlay has gone
    mapNavigation()->pushViewController(gallery, true);
    RUN_OR_NULL("wait 1");
    return gallery;
  }
  fm::Value photos(int n, int badAt = -1) {
    auto list = fm::Value::list({});
    for (int i = 0; i < n; ++i)
      list.append(i == badAt ? fm::Value(serverAddress() + "/media/seed/nothing-here.png")
                             : fm::Value(serverAddress() + "/media/seed/loc1_" + std::to_string(i % 2) + ".png"));
    return list;
  }
  static std::vector<std::shared_ptr<ImageView>> pages(const TKSlideShowViewController& g) {
    std::vector<std::shared_ptr<ImageView>> out;
    for (const auto& v : g.slideShowScrollView()->subviews())
      if (auto page = std::dynamic_pointer_cast<ImageView>(v); page && page->tag() > 0) out.push_back(page);
    return out;
  }
};

TEST_F(GalleryTest, OpensAtTheChosenPhotoWithOnePagePerPhotoAndDownloadsThem) {
  boot();
  auto placeholder = fm::ui::Image::named("trelvikBigLogo");
  auto gallery = open(photos(5, /*badAt=*/3), 2);
  auto scroll = gallery->slideShowScrollView();
  EXPECT_EQ(scroll->contentOffset().x, 640);
  EXPECT_EQ(scroll->contentSize().width, 5 * 320);
  EXPECT_EQ(scroll->contentSize().height, 568 - 64);
  EXPECT_TRUE(scroll->isPagingEnabled());
  EXPECT_TRUE(tabs()->tabBar().isHidden());

  RUN("idle");
  auto shown = pages(*gallery);
  ASSERT_EQ(shown.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i]->tag(), i + 1);
    EXPECT_EQ(shown[i]->frame(), (fm::ui::Rect{i * 320.0, 0, 320, 504}));
    EXPECT_EQ(shown[i]->contentMode(), fm::ui::ContentMode::ScaleAspectFit);
    EXPECT_TRUE(shown[i]->clipsToBounds());
    // The page whose address leads nowhere keeps the placeholder; the others show their photo.
    if (i == 3)
      EXPECT_EQ(shown[i]->image(), placeholder);
    else
      EXPECT_NE(shown[i]->image(), placeholder);
  }

  RUN("swipe left");
  EXPECT_EQ(scroll->contentOffset().x, 960);
  RUN("shot gallery.png");
}

TEST_F(GalleryTest, TurnsToEveryOrientationAndGoesBackToTheFirstPhoto) {
  options.screenWidth = 320;
  options.screenHeight = 480;
  boot();
  auto gallery = open(photos(3), 2);
  auto window = fm::ui::Application::shared().keyWindow();
  EXPECT_EQ(pages(*gallery)[1]->frame(), (fm::ui::Rect{320, 0, 320, 416}));

  RUN("rotate landscape-left");
  RUN("wait 1");
  EXPECT_EQ(window->orientation(), InterfaceOrientation::LandscapeLeft);
  auto scroll = gallery->slideShowScrollView();
  EXPECT_EQ(scroll->frame(), (fm::ui::Rect{0, 0, 480, 256}));
  EXPECT_EQ(pages(*gallery)[1]->frame(), (fm::ui::Rect{480, 0, 480, 256}));
  EXPECT_EQ(scroll->contentSize().width, 3 * 480);
  EXPECT_EQ(scroll->contentOffset().x, 0);

  RUN("rotate upside-down");
  RUN("wait 1");
  EXPECT_EQ(pages(*gallery)[2]->frame(), (fm::ui::Rect{640, 0, 320, 416}));
  EXPECT_EQ(scroll->contentSize().width, 3 * 320);
}

TEST_F(GalleryTest, WithoutPhotosOnlyTheBlackBackgroundShows) {
  boot();
  auto gallery = open(fm::Value::list({}), 0);
  EXPECT_TRUE(pages(*gallery).empty());
  EXPECT_EQ(gallery->slideShowScrollView()->contentSize().width, 0);
  EXPECT_EQ(gallery->view()->backgroundColor(), fm::ui::colors::black());
}

TEST(VideoLink, TheIdIsWhatFollowsTheLastSlash) {
  struct Case {
    const char* link;
    const char* id;
  } cases[] = {
      {"http://www.exemplu.ro/v/yCWKRh6p_bq", "yCWKRh6p_bq"},
      {"http://www.exemplu.ro/v/", ""},
      {"fara-bara", "fara-bara"},
  };
  for (const auto& c : cases) EXPECT_EQ(videoIdFromLink(c.link), c.id) << c.link;
}

TEST(VideoPage, ThePlayerPageHoldsTheIdTheSizeAndThePlayerInterface) {
  auto html = playerPageHTML("yCWKRh6p_bq", 320, 567.6, "http://127.0.0.1:9/player_api");
  EXPECT_NE(html.find("'yCWKRh6p_bq'"), std::string::npos);
  EXPECT_NE(html.find("width: '320'"), std::string::npos);
  EXPECT_NE(html.find("height: '568'"), std::string::npos);
  EXPECT_NE(html.find("http://127.0.0.1:9/player_api"), std::string::npos);
  EXPECT_NE(html.find("onYouTubePlayerAPIReady"), std::string::npos);
  EXPECT_NE(html.find("playVideo"), std::string::npos);
  EXPECT_NE(html.find("id=\"player\""), std::string::npos);
  // An id can never end the script's string or the page.
  auto hostile = playerPageHTML("x'</script><b>", 320, 568, "http://127.0.0.1:9/player_api");
  EXPECT_EQ(hostile.find("x'"), std::string::npos);
  EXPECT_EQ(hostile.find("</script><b>"), std::string::npos);
}

TEST_F(GalleryTest, TheVideoPageLoadsThePlayerWithoutABaseAddressAndStopsItsIndicator) {
  boot();
  auto page = TKYoutubeMoviesPlayerViewController::initWithYoutubeUrl(fm::videoLinkPrefix() + "TiRuCnXEdCP");
  EXPECT_EQ(page->youtubeUrl(), "TiRuCnXEdCP");
  mapNavigation()->pushViewController(page, true);
  ASSERT_TRUE(page->webView());
  EXPECT_TRUE(page->loader()->isAnimating());
  EXPECT_TRUE(page->webView()->baseURL().empty());
  EXPECT_NE(page->webView()->loadedHTML().find("TiRuCnXEdCP"), std::string::npos);
  EXPECT_NE(page->webView()->loadedHTML().find(fm::videoPlayerInterfaceAddress()), std::string::npos);
  EXPECT_FALSE(page->webView()->mediaPlaybackRequiresUserAction());
  RUN("wait 1");
  EXPECT_FALSE(page->loader()->isAnimating());
  EXPECT_TRUE(page->loader()->isHidden());
}

TEST_F(GalleryTest, AFailedPlayerPageStopsTheIndicatorAndShowsNoMessage) {
  boot();
  auto page = TKYoutubeMoviesPlayerViewController::initWithYoutubeUrl("http://exemplu/v/abc");
  mapNavigation()->pushViewController(page, true);
  // The page itself came; what it loads next (the player's script) fails while the indicator
  // turns for it.
  page->webViewDidStartLoad(*page->webView());
  ASSERT_TRUE(page->loader()->isAnimating());
  RUN("web fail Nu există conexiune");
  RUN("wait 1");
  EXPECT_FALSE(page->loader()->isAnimating());
  EXPECT_TRUE(fm::ui::Application::shared().keyWindow()->overlays().empty());
}

// The video page shows what the service's player shows: the video's still, large, in the part of
// the player's frame above the tab bar, under a play mark; a tap plays the video full screen and
// its end brings the page back.
TEST_F(GalleryTest, TheVideoPageShowsTheStillAboveTheTabBarAndATapPlaysTheVideo) {
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    launchAtHeight(height);
    RUN("wait 3");
    auto page = TKYoutubeMoviesPlayerViewController::initWithYoutubeUrl(fm::videoLinkPrefix() + "TiRuCnXEdCP");
    mapNavigation()->pushViewController(page, true);
    RUN("wait 1");
    RUN("idle");
    auto shown = std::dynamic_pointer_cast<fm::media::VideoPlayerPageView>(page->webView()->pageContent());
    ASSERT_TRUE(shown) << "the player page is drawn";
    EXPECT_EQ(shown->page().videoId, "TiRuCnXEdCP");
    EXPECT_EQ(shown->frame(), (fm::ui::Rect{0, 0, 320, height}));
    auto still = shown->stillView();
    ASSERT_TRUE(still->image()) << "the service's still came";
    EXPECT_FALSE(still->isHidden());
    EXPECT_GE(still->image()->pixelWidth(), 320) << "a still as large as the player, not a thumbnail";

    fm::ui::Rect area = still->frameInWindow();
    const double tabTop = tabs()->tabBar().frameInWindow().minY();
    EXPECT_LE(area.maxY(), tabTop) << "not under the tab bar";
    EXPECT_GE(area.maxY(), tabTop - 0.5) << "down to it";
    EXPECT_GE(area.minY(), mapNavigation()->navigationBar().frameInWindow().maxY() - 0.5) << "not under the bar";
    fm::ui::Rect mark = shown->playMark()->frameInWindow();
    EXPECT_FALSE(shown->playMark()->isHidden());
    EXPECT_NEAR(mark.midX(), area.midX(), 0.5);
    EXPECT_NEAR(mark.midY(), area.midY(), 0.5);

    RUN("tap-at " + std::to_string(mark.midX()) + " " + std::to_string(mark.midY()));
    RUN("wait 1");
    auto player = fm::media::simulation::currentPlayer();
    ASSERT_TRUE(player) << "the tap plays the video";
    EXPECT_EQ(player, shown->player());
    EXPECT_EQ(player->contentURL(), fm::videoLinkPrefix() + "TiRuCnXEdCP");
    EXPECT_TRUE(player->isFullscreen());
    RUN("movie-end");
    EXPECT_FALSE(shown->player()) << "the player goes when the video ends";
    EXPECT_EQ(player->view()->superview(), nullptr);
    EXPECT_EQ(page->webView()->pageContent(), shown) << "the page shows its still again";
  }
}

TEST_F(GalleryTest, OnlyTheServicesPlayerPageShowsAStillAndAFailedPageShowsNothing) {
  boot();
  RUN("wait 3");
  const std::string service = fm::videoPlayerInterfaceAddress();
  std::string noElement = playerPageHTML("abc", 320, 400, service);
  noElement.replace(noElement.find("id=\"player\""), std::string("id=\"player\"").size(), "id=\"other\"");
  struct Case {
    std::string name, html;
    bool still;
  };
  const Case cases[] = {
      {"the player page", playerPageHTML("abc", 320, 400, service), true},
      {"another service's player", playerPageHTML("abc", 320, 400, "http://127.0.0.1:9/player_api"), false},
      {"a page without a player",
       "<html><body><div id=\"player\"></div><script>var tag = document.createElement('script');"
       "tag.src = '" + service + "';</script></body></html>",
       false},
      {"a player without its element", noElement, false},
      {"a plain page", "<html><head><title>Trelvik</title></head><body>Bun venit</body></html>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto web = std::make_shared<fm::ui::WebView>(fm::ui::Rect{0, 0, 320, 400});
    web->loadHTMLString(c.html);
    EXPECT_FALSE(web->pageContent()) << "nothing while loading";
    RUN("wait 1");
    auto shown = std::dynamic_pointer_cast<fm::media::VideoPlayerPageView>(web->pageContent());
    EXPECT_EQ(static_cast<bool>(shown), c.still);
    if (!shown) continue;
    EXPECT_EQ(shown->superview(), web.get());
    EXPECT_EQ(shown->frame(), (fm::ui::Rect{0, 0, 320, 400}));
    EXPECT_TRUE(web->failLoad(fm::Error{"web", 1, "Nu există conexiune"}));
    EXPECT_FALSE(web->pageContent()) << "a failed page shows the plain background";
    EXPECT_EQ(shown->superview(), nullptr);
  }
}

// A gallery turned to landscape and left by its back button: the place page below supports only
// portrait, so the phone's screen turns back with it and the page is laid out for portrait
// again, without the member turning the phone.
TEST_F(GalleryTest, ThePlacePageComesBackFromALandscapeGalleryInPortrait) {
  for (double height : {568.0, 480.0}) {
    SCOPED_TRACE(height);
    launchAtHeight(height);
    RUN("wait 3");
    RUN("map camera 44.95 28.93 9");
    RUN("wait 1");
    RUN("map marker 44.88 28.93");
    RUN("wait 1");
    RUN("map callout");
    RUN("wait 1");
    auto place = std::dynamic_pointer_cast<TKLocationDetailViewController>(mapNavigation()->topViewController());
    ASSERT_TRUE(place);
    RUN("scroll 0 0");
    RUN("tap #12");  // the second photo
    RUN("wait 1");
    ASSERT_TRUE(std::dynamic_pointer_cast<TKSlideShowViewController>(mapNavigation()->topViewController()));
    auto window = fm::ui::Application::shared().keyWindow();
    RUN("rotate landscape-left");
    RUN("wait 1");
    ASSERT_EQ(window->orientation(), InterfaceOrientation::LandscapeLeft);

    RUN("back");
    RUN("wait 1");
    RUN("idle");
    EXPECT_EQ(mapNavigation()->topViewController(), place);
    EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window->bounds().size, (fm::ui::Size{320, height}));
    window->layoutIfNeeded();
    EXPECT_EQ(place->view()->frameInWindow().width(), 320);
    EXPECT_EQ(place->view()->frameInWindow().maxY(), tabs()->tabBar().frameInWindow().minY());
    EXPECT_EQ(place->tableView()->frameInWindow().width(), 320);
    EXPECT_EQ(place->headerView()->frameInWindow().width(), 320);
    EXPECT_FALSE(tabs()->tabBar().isHidden());
    RUN("back");
    RUN("wait 1");
  }
}

}  // namespace
}  // namespace tk::testing
