#include "platform/media/movie_player.h"
#include "platform/media/video_still.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/window.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using fm::media::MoviePlayerController;
using fm::media::PlaybackState;

class MoviePlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    fm::ui::NotificationCenter::defaultCenter().reset();
    fm::media::simulation::resetMoviePlayers();
  }
  void TearDown() override {
    fm::ui::NotificationCenter::defaultCenter().reset();
    fm::media::simulation::resetMoviePlayers();
  }
};

TEST_F(MoviePlayer, AutoplayStartsOnceLoadedAndFullScreenCoversTheWindow) {
  fm::ui::Window window(fm::ui::Rect(0, 0, 320, 568));
  auto page = std::make_shared<fm::ui::View>(fm::ui::Rect(0, 0, 320, 568));
  window.addSubview(page);

  auto player = MoviePlayerController::make("http://www.youtube.com/watch?v=abc");
  player->setControlStyle(fm::media::ControlStyle::Embedded);
  player->view()->setFrame({10, 100, 300, 200});
  page->addSubview(player->view());
  player->setFullscreen(true, true);
  EXPECT_EQ(player->playbackState(), PlaybackState::Stopped) << "the content loads first";
  runloop::runUntilIdle();
  EXPECT_EQ(player->playbackState(), PlaybackState::Playing);
  EXPECT_TRUE(player->isFullscreen());
  EXPECT_EQ(player->view()->frame(), window.bounds());
  EXPECT_EQ(player->view()->superview(), &window) << "above the bars too";
  EXPECT_EQ(fm::media::simulation::currentPlayer(), player);
  ASSERT_TRUE(fm::media::simulation::finishPlayback());
  EXPECT_FALSE(player->isFullscreen());
  EXPECT_EQ(player->view()->superview(), page.get()) << "back in the page it was played in";
  EXPECT_EQ(player->view()->frame(), fm::ui::Rect(10, 100, 300, 200));
}

TEST_F(MoviePlayer, TheEndIsPostedForThatPlayerOnly) {
  auto first = MoviePlayerController::make("http://a");
  auto second = MoviePlayerController::make("http://b");
  second->setShouldAutoplay(false);
  runloop::runUntilIdle();
  EXPECT_EQ(second->playbackState(), PlaybackState::Stopped) << "no autoplay";

  auto observer = std::make_shared<int>(0);
  std::vector<int> reasons;
  fm::ui::NotificationCenter::defaultCenter().addObserver(
      observer, fm::media::kPlaybackDidFinishNotification, first.get(), [&](const fm::ui::Notification& n) {
        reasons.push_back(static_cast<int>(n.userInfo[fm::media::kFinishReasonKey].intValue()));
      });

  second->play();
  EXPECT_TRUE(second->finish(fm::media::FinishReason::UserExited));
  EXPECT_TRUE(reasons.empty()) << "another player's end is not this observer's";
  ASSERT_TRUE(fm::media::simulation::finishPlayback());
  EXPECT_EQ(reasons, std::vector<int>{0});
  EXPECT_EQ(first->playbackState(), PlaybackState::Stopped);
  EXPECT_FALSE(fm::media::simulation::finishPlayback()) << "nothing is playing any more";
}

TEST_F(MoviePlayer, StoppingFromCodePostsNothing) {
  auto player = MoviePlayerController::make("http://a");
  runloop::runUntilIdle();
  int posts = 0;
  auto observer = std::make_shared<int>(0);
  fm::ui::NotificationCenter::defaultCenter().addObserver(observer, fm::media::kPlaybackDidFinishNotification,
                                                          player.get(),
                                                          [&](const fm::ui::Notification&) { ++posts; });
  player->stop();
  EXPECT_FALSE(player->finish(fm::media::FinishReason::PlaybackEnded));
  EXPECT_EQ(posts, 0);
}

TEST_F(MoviePlayer, APlayerReleasedBeforeItLoadsIsForgotten) {
  std::weak_ptr<MoviePlayerController> weak;
  {
    auto player = MoviePlayerController::make("http://a");
    weak = player;
  }
  runloop::runUntilIdle();
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(fm::media::simulation::currentPlayer());
}

// Every text the player's view shows, its hidden views left out.
std::vector<std::string> textsShown(const fm::ui::View& view) {
  std::vector<std::string> out;
  std::function<void(const fm::ui::View&)> walk = [&](const fm::ui::View& v) {
    if (v.isHidden()) return;
    if (!v.text().empty()) out.push_back(v.text());
    for (const auto& sub : v.subviews()) walk(*sub);
  };
  walk(view);
  return out;
}

// Full screen, the player offers "Gata", which ends playback as the movie's end does (the
// person's own end); the address it plays is never shown, embedded or full screen.
TEST_F(MoviePlayer, GataEndsFullScreenPlaybackAndTheAddressIsNeverShown) {
  auto window = std::make_shared<fm::ui::Window>(fm::ui::Rect(0, 0, 320, 568));
  window->makeKeyAndVisible();
  auto page = std::make_shared<fm::ui::View>(fm::ui::Rect(0, 0, 320, 568));
  window->addSubview(page);
  const std::string address = "http://video.example/watch?v=abc";
  auto player = MoviePlayerController::make(address);
  player->setControlStyle(fm::media::ControlStyle::Embedded);
  player->view()->setFrame({10, 100, 300, 200});
  page->addSubview(player->view());
  runloop::runUntilIdle();
  using Texts = std::vector<std::string>;
  EXPECT_EQ(textsShown(*player->view()), Texts{}) << "embedded: no controls, no address";
  EXPECT_FALSE(player->view()->playMark()->isHidden()) << "no still from elsewhere: the play mark";

  player->setFullscreen(true, true);
  window->layoutIfNeeded();
  EXPECT_EQ(textsShown(*player->view()), Texts{fm::media::kDoneTitle});
  auto observer = std::make_shared<int>(0);
  std::vector<int> reasons;
  fm::ui::NotificationCenter::defaultCenter().addObserver(
      observer, fm::media::kPlaybackDidFinishNotification, player.get(), [&](const fm::ui::Notification& n) {
        reasons.push_back(static_cast<int>(n.userInfo[fm::media::kFinishReasonKey].intValue()));
      });
  auto done = player->view()->doneButton();
  ASSERT_EQ(window->tapAt(done->frameInWindow().center()), done);
  EXPECT_EQ(reasons, std::vector<int>{static_cast<int>(fm::media::FinishReason::UserExited)});
  EXPECT_EQ(player->playbackState(), PlaybackState::Stopped);
  EXPECT_FALSE(player->isFullscreen());
  EXPECT_EQ(player->view()->superview(), page.get());
  EXPECT_EQ(textsShown(*player->view()), Texts{});

  // With no controls asked for, none show full screen either.
  auto bare = MoviePlayerController::make(address);
  bare->setControlStyle(fm::media::ControlStyle::None);
  page->addSubview(bare->view());
  bare->setFullscreen(true, false);
  EXPECT_EQ(textsShown(*bare->view()), Texts{});
}

// A still is asked of the video service only for a plain video id under the service's address.
TEST_F(MoviePlayer, TheStillComesFromTheVideoServiceForAPlainIdOnly) {
  fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
  fm::reloadSettings();
  const std::string service = fm::videoLinkPrefix();
  ASSERT_GT(service.size(), std::string("/v/").size()) << "the bundle names the video service";
  struct Case {
    std::string link;
    std::string still;
  } cases[] = {
      {service + "yxh12GM3JPo", fm::media::videoLargeStillAddress("yxh12GM3JPo")},
      {service + "a-b_c9", fm::media::videoLargeStillAddress("a-b_c9")},
      {service, ""},
      {service + "abc/../../media/seed/x", ""},
      {service + "abc?x=1", ""},
      {service + "abc%2F", ""},
      {"http://other.example/v/abc", ""},
      {"abc", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MoviePlayerController::stillAddressFor(c.link), c.still) << c.link;
  fm::reloadSettings();
}

}  // namespace
