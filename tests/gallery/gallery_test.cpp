// The photo gallery and the video page on the phone, with photos from the reference server.

#include <gtest/gtest.h>

#include "core/state/zpt_manager.h"
#include "map/gallery/slide_show_view_controller.h"
#include "map/gallery/youtube_movies_player_view_controller.h"
#include "map/place_detail/location_detail_view_controller.h"
#include "platform/dispatch/dispatch.h"
#include "platform/drawer/drawer_container.h"
#include "platform/foundation/settings.h"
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
