#include "core/images/image_view_network.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "core/cache/ftw_cache.h"
#include "core/images/web_image_operations.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "tests/images/test_images.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using tk::FTWCache;
using tk::testing::ImageServer;
using tk::testing::runUntil;

// The red channel of the image's first pixel: the pictures here are one colour each.
int redOf(const fm::ui::ImageRef& image) { return image ? static_cast<int>(image->pixelAt(0, 0) >> 24) : -1; }

// Runs main-queue tasks as they come until `count` have run; false if they do not come within
// ten seconds. A download hands its reply to the main queue in a known number of steps.
bool runMainQueueTasks(int count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int ran = 0;
  while (ran < count && std::chrono::steady_clock::now() < giveUp) {
    ran += runloop::runOnce();
    std::this_thread::yield();
  }
  return ran >= count;
}

class ImageLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    home_ = ::testing::TempDir() + "image-loading-home-" + std::to_string(::getpid());
    fm::phone::setHome(home_);
    FTWCache::resetCache();
    placeholder = fm::ui::Image::filled({8, 8}, 1, 7, 7, 7);
    view = std::make_shared<fm::ui::ImageView>();
  }
  void TearDown() override {
    FTWCache::resetCache();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  // Waits until the view waits for nothing any more.
  bool settle() {
    return runUntil([&] { return !tk::imageURL(*view); });
  }

  std::string home_;
  ImageServer server;
  fm::ui::ImageRef placeholder;
  std::shared_ptr<fm::ui::ImageView> view;
};

TEST_F(ImageLoading, AFreshCachedEntryShowsAtOnceWithoutDownload) {
  std::string url = server.url("/fish.png");
  server.serve("/fish.png", 200, tk::testing::pngBytes(4, 4, 90, 0, 0));
  FTWCache::setObject(tk::testing::pngBytes(4, 4, 30, 0, 0), url);

  tk::loadImageFromURL(view, url, placeholder, url);

  EXPECT_EQ(redOf(view->image()), 30) << "shown before the call returns";
  EXPECT_FALSE(tk::imageURL(*view));
  runloop::runUntilIdle();
  EXPECT_EQ(server.hits("/fish.png"), 0);
  EXPECT_EQ(redOf(view->image()), 30);
}

TEST_F(ImageLoading, AMissShowsThePlaceholderThenTheDownloadAndCachesIt) {
  std::string url = server.url("/fish.png");
  fm::Bytes png = tk::testing::pngBytes(4, 4, 90, 0, 0);
  server.serve("/fish.png", 200, png);

  tk::loadImageFromURL(view, url, placeholder, "key-of-fish");
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(tk::imageURL(*view), url);

  ASSERT_TRUE(settle());
  EXPECT_EQ(redOf(view->image()), 90);
  EXPECT_EQ(server.hits("/fish.png"), 1);
  EXPECT_EQ(FTWCache::objectForKey("key-of-fish"), png);
}

TEST_F(ImageLoading, AnEightDayOldEntryIsFetchedAgain) {
  std::string url = server.url("/old.png");
  FTWCache::setObject(tk::testing::pngBytes(4, 4, 11, 0, 0), url);
  // Eight days pass on the phone's clock, which ages the cache.
  runloop::setPhoneTime(fm::Date::now().seconds + 8 * 86400);
  fm::Bytes fresh = tk::testing::pngBytes(4, 4, 222, 0, 0);
  server.serve("/old.png", 200, fresh);

  tk::loadImageFromURL(view, url, placeholder, url);
  EXPECT_EQ(view->image(), placeholder) << "the stale entry is not shown";

  ASSERT_TRUE(settle());
  EXPECT_EQ(server.hits("/old.png"), 1);
  EXPECT_EQ(redOf(view->image()), 222);
  EXPECT_EQ(FTWCache::objectForKey(url), fresh);
}

TEST_F(ImageLoading, AnOlderAddressNeverShowsOnceTheViewWantsAnother) {
  std::string a = server.url("/a.png"), b = server.url("/b.png");
  server.serve("/a.png", 200, tk::testing::pngBytes(4, 4, 100, 0, 0));
  server.serve("/b.png", 200, tk::testing::pngBytes(4, 4, 200, 0, 0));
  server.hold("/b.png");  // A arrives first: the harder order for the view

  tk::loadImageFromURL(view, a, placeholder, a);
  tk::loadImageFromURL(view, b, placeholder, b);

  // Let A's reply come all the way back to the main queue.
  ASSERT_TRUE(runMainQueueTasks(2)) << "the transfer's completion, then the decoded picture";
  ASSERT_TRUE(FTWCache::objectForKey(a).has_value());
  EXPECT_EQ(view->image(), placeholder) << "A's picture must not show";
  EXPECT_EQ(tk::imageURL(*view), b) << "the view still waits for B";

  server.release("/b.png");
  ASSERT_TRUE(settle());
  EXPECT_EQ(redOf(view->image()), 200);
}

TEST_F(ImageLoading, ALateDownloadNeverReplacesAPictureTakenFromTheCache) {
  // A table cell starts a download for one row, then is reused for a row whose picture is cached.
  std::string a = server.url("/slow.png"), b = server.url("/cached.png");
  server.serve("/slow.png", 200, tk::testing::pngBytes(4, 4, 100, 0, 0));
  server.hold("/slow.png");
  FTWCache::setObject(tk::testing::pngBytes(4, 4, 200, 0, 0), b);

  tk::loadImageFromURL(view, a, placeholder, a);
  tk::loadImageFromURL(view, b, placeholder, b);
  EXPECT_EQ(redOf(view->image()), 200);
  EXPECT_FALSE(tk::imageURL(*view));

  server.release("/slow.png");
  ASSERT_TRUE(runMainQueueTasks(2)) << "the transfer's completion, then the decoded picture";
  ASSERT_TRUE(FTWCache::objectForKey(a).has_value());
  EXPECT_EQ(redOf(view->image()), 200) << "the older row's picture must not show";
  EXPECT_FALSE(tk::imageURL(*view));
}

TEST_F(ImageLoading, AFailedDownloadKeepsThePlaceholderAndCachesNothing) {
  struct Case {
    const char* name;
    std::string url;
  };
  server.serve("/gone.png", 404, {'n', 'o', 'p', 'e'});
  const Case cases[] = {
      {"error reply", server.url("/gone.png")},
      {"nobody listening", tk::testing::closedPortURL("/x.png")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = std::make_shared<fm::ui::ImageView>();
    tk::loadImageFromURL(v, c.url, placeholder, c.url);
    ASSERT_TRUE(runUntil([&] { return !tk::imageURL(*v); }));
    EXPECT_EQ(v->image(), placeholder);
    EXPECT_FALSE(FTWCache::objectForKey(c.url));
  }
}

TEST_F(ImageLoading, BytesThatAreNoPictureAreCachedButLeaveThePlaceholder) {
  std::string url = server.url("/page.html");
  fm::Bytes page{'<', 'h', 't', 'm', 'l', '>'};
  server.serve("/page.html", 200, page);
  tk::loadImageFromURL(view, url, placeholder, url);
  ASSERT_TRUE(settle());
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_EQ(FTWCache::objectForKey(url), page);
}

TEST_F(ImageLoading, AViewGoneBeforeItsPictureArrivesIsLeftAlone) {
  std::string url = server.url("/late.png");
  server.serve("/late.png", 200, tk::testing::pngBytes(4, 4, 5, 0, 0));
  tk::loadImageFromURL(view, url, nullptr, url);
  std::weak_ptr<fm::ui::ImageView> weak = view;
  view.reset();
  ASSERT_TRUE(runUntil([&] { return FTWCache::objectForKey(url).has_value(); }));
  runloop::runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

TEST_F(ImageLoading, ADownloadWithoutCacheReportsSuccessAndThePicture) {
  struct Case {
    const char* name;
    std::string url;
    bool success;
    bool image;
  };
  server.serve("/ok.png", 200, tk::testing::pngBytes(4, 4, 1, 2, 3));
  server.serve("/page", 200, {'o', 'o', 'p', 's'});
  const Case cases[] = {
      {"a picture", server.url("/ok.png"), true, true},
      {"bytes that are no picture", server.url("/page"), true, false},
      {"an error page", server.url("/missing"), true, false},
      {"no connection", tk::testing::closedPortURL("/ok.png"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    bool success = !c.success;
    fm::ui::ImageRef image;
    tk::KWWebImageOperations::downloadImageWithURL(c.url, [&](bool ok, fm::ui::ImageRef img) {
      ++calls;
      success = ok;
      image = std::move(img);
    });
    EXPECT_EQ(calls, 0) << "reported later, on the main queue";
    ASSERT_TRUE(runUntil([&] { return calls > 0; }));
    EXPECT_EQ(success, c.success);
    EXPECT_EQ(image != nullptr, c.image);
  }
}

}  // namespace
