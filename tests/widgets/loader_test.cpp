#include "core/widgets/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/util/hex_color.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/render/renderer.h"
#include "platform/ui/animation.h"
#include "platform/ui/screen.h"

namespace {

namespace runloop = fm::dispatch::runloop;
using fm::ui::Rect;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::log::clearCaptured();
    runloop::setClockMode(runloop::ClockMode::Manual);
    runloop::reset();
    fm::ui::Screen::main().reset();
    fm::phone::setBundle(FISHMAP_BUNDLE_DIR);
    fm::ui::Image::clearCache();
    fm::render::installTextMeasurer();
    host = std::make_shared<fm::ui::View>(fm::ui::Screen::main().bounds());
    loader = tk::TKLoader::initWithFrame(fm::ui::Screen::main().bounds());
    host->addSubview(loader);
  }
  void TearDown() override { runloop::reset(); }

  std::shared_ptr<fm::ui::View> host;
  std::shared_ptr<tk::TKLoader> loader;
};

TEST_F(LoaderTest, BuildsLogoFloatAndCaptionInThatOrder) {
  auto lines = fm::log::captured();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CREEAZA LOADER-UL"), lines.end());
  EXPECT_EQ(loader->backgroundColor(), tk::colorWithHexString("01161b"));

  const auto& subviews = loader->subviews();
  ASSERT_EQ(subviews.size(), 3u);
  EXPECT_EQ(subviews[0], loader->logo());
  EXPECT_EQ(subviews[1], loader->fishingCork());
  EXPECT_EQ(subviews[2], loader->infoTextField());

  ASSERT_TRUE(loader->logo()->image()) << "the bundle has the logo";
  ASSERT_TRUE(loader->fishingCork()->image()) << "the bundle has the float";
  fm::ui::Size logo = loader->logo()->image()->size(), cork = loader->fishingCork()->image()->size();
  EXPECT_EQ(loader->logo()->frame(),
            Rect((320 - logo.width) / 2, (568 - logo.height) / 2 - 50, logo.width, logo.height));
  EXPECT_EQ(loader->fishingCork()->frame(),
            Rect((320 - cork.width) / 2, 568 - cork.height / 2, cork.width, cork.height));
  EXPECT_EQ(loader->beginingFrame(), loader->fishingCork()->frame());

  auto caption = loader->infoTextField();
  EXPECT_EQ(caption->frame(), Rect(5, (568 - 50) / 2.0, 320, 50));
  EXPECT_EQ(caption->value(), "Vizizev informații ...");
  EXPECT_EQ(caption->font(), fm::ui::Font("Arial", 14));
  EXPECT_EQ(caption->textAlignment(), fm::ui::TextAlignment::Center);
  loader->updateLogoInfoWith("Sincronizare");
  EXPECT_EQ(caption->value(), "Sincronizare");
}

TEST_F(LoaderTest, TheFloatAlternatesEachSecondBetweenRestAndARandomSpot) {
  Rect rest = loader->beginingFrame();
  loader->startAnimatingWithFirstStep(true);
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    Rect where = loader->fishingCork()->frame();
    if (step % 2 == 0) {
      double right = where.x() - rest.x(), down = where.y() - rest.y();
      EXPECT_GE(right, 0);
      EXPECT_LE(right, 49);
      EXPECT_GE(down, 0);
      EXPECT_LE(down, 39);
      EXPECT_EQ(where.size, rest.size);
    } else {
      EXPECT_EQ(where, rest);
    }
    runloop::advance(0.5);
    EXPECT_TRUE(loader->fishingCork()->isAnimating(fm::ui::AnimatedProperty::Frame)) << "mid-step";
    runloop::advance(0.5);
  }
}

TEST_F(LoaderTest, TheRandomSpotsSpreadOverTheirWholeRange) {
  loader->setRandomSeed(7);
  Rect rest = loader->beginingFrame();
  std::set<std::pair<double, double>> spots;
  double maxRight = -1, maxDown = -1, minRight = 100, minDown = 100;
  loader->startAnimatingWithFirstStep(true);
  for (int bob = 0; bob < 200; ++bob) {
    Rect where = loader->fishingCork()->frame();
    double right = where.x() - rest.x(), down = where.y() - rest.y();
    spots.emplace(right, down);
    maxRight = std::max(maxRight, right);
    maxDown = std::max(maxDown, down);
    minRight = std::min(minRight, right);
    minDown = std::min(minDown, down);
    runloop::advance(1.0);
    ASSERT_EQ(loader->fishingCork()->frame(), rest) << "back at rest after each spot";
    runloop::advance(1.0);
  }
  EXPECT_GT(spots.size(), 100u) << "a fresh spot each time";
  EXPECT_GE(minRight, 0);
  EXPECT_GE(minDown, 0);
  EXPECT_LE(maxRight, 49);
  EXPECT_GE(maxRight, 45) << "up to 49 points right";
  EXPECT_LE(maxDown, 39);
  EXPECT_GE(maxDown, 35) << "up to 39 points down";
  EXPECT_LE(minRight, 4);
  EXPECT_LE(minDown, 4);
}

TEST_F(LoaderTest, StoppingSinksFadesThenRemovesAtAboutTwoSeconds) {
  loader->startAnimatingWithFirstStep(true);
  runloop::advance(0.4);  // in the middle of a bob
  loader->stopAnimating();
  EXPECT_TRUE(loader->isTimeToStop());
  EXPECT_DOUBLE_EQ(loader->fishingCork()->frame().y(), 568 + 50) << "the float sinks below the edge";

  runloop::advance(1.5);
  EXPECT_EQ(loader->superview(), host.get()) << "still there while the background fades";
  EXPECT_LT(loader->presentationBackgroundColor().a, 1.0);
  EXPECT_GT(loader->presentationBackgroundColor().a, 0.0);
  EXPECT_EQ(loader->subviews().size(), 3u) << "logo and caption stay until the end";

  runloop::advance(0.45);
  EXPECT_EQ(loader->superview(), host.get()) << "not before the fade is over";
  runloop::advance(0.1);
  EXPECT_EQ(loader->superview(), nullptr);
  EXPECT_EQ(loader->backgroundColor().a, 0.0);
  // No bob follows the interrupted one.
  runloop::advance(3);
  EXPECT_FALSE(loader->fishingCork()->isAnimating(fm::ui::AnimatedProperty::Frame));
  EXPECT_DOUBLE_EQ(loader->fishingCork()->frame().y(), 568 + 50);
}

TEST_F(LoaderTest, AStoppedOverlayDoesNotBobAgain) {
  loader->stopAnimating();
  loader->startAnimatingWithFirstStep(true);
  runloop::advance(2.5);
  EXPECT_EQ(loader->superview(), nullptr);
  EXPECT_DOUBLE_EQ(loader->fishingCork()->frame().y(), 568 + 50);
}

// The logo's ring holds its stroke 89 of 200 points out from its centre (the bundle's image).
constexpr double kRingInside = 89.0 / 200;

TEST_F(LoaderTest, TheFishSitsInTheMiddleOfTheLogosRing) {
  auto logo = fm::ui::Image::named("trelvikBigLogo");
  ASSERT_TRUE(logo);
  // The fish is the white inside the ring (the ring itself is aqua on teal).
  const int w = logo->pixelWidth(), h = logo->pixelHeight();
  int minX = w, maxX = -1, minY = h, maxY = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = &logo->pixels()[(static_cast<std::size_t>(y) * w + x) * 4];
      if (p[0] < 230 || p[1] < 230 || p[2] < 230 || p[3] < 230) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  ASSERT_GE(maxX, 0) << "a white fish";
  const double slack = 2 * logo->scale();  // two points
  EXPECT_NEAR((minX + maxX) / 2.0, w / 2.0, slack) << "across";
  EXPECT_NEAR((minY + maxY) / 2.0, h / 2.0, slack) << "up and down";
  EXPECT_GT(maxX - minX, w / 3) << "a fish of a size";
}

TEST_F(LoaderTest, TheCaptionStaysInsideTheLogosRingAndWrapsWhenItIsLong) {
  struct Case {
    double screenHeight;
    std::string caption;
    int lines;  // at least
  };
  const Case cases[] = {
      {568, "Se încarcă formularul corespunzător", 2},
      {480, "Se încarcă formularul corespunzător", 2},
      {568, "Vizizev informații ...", 1},
      {480, "Sincronizare", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption + " at " + std::to_string(c.screenHeight));
    fm::ui::Screen::main().setSize({320, c.screenHeight});
    auto shown = tk::TKLoader::initWithFrame(fm::ui::Screen::main().bounds());
    shown->updateLogoInfoWith(c.caption);
    fm::render::Bitmap with = fm::render::renderView(*shown, 2);
    shown->updateLogoInfoWith("");
    fm::render::Bitmap without = fm::render::renderView(*shown, 2);
    ASSERT_EQ(with.width, without.width);
    ASSERT_EQ(with.height, without.height);

    const Rect logo = shown->logo()->frame();
    const double inside = logo.width() * kRingInside;
    int outside = 0, top = with.height, bottom = -1;
    for (int y = 0; y < with.height; ++y)
      for (int x = 0; x < with.width; ++x) {
        if (std::equal(with.at(x, y), with.at(x, y) + 4, without.at(x, y))) continue;
        top = std::min(top, y), bottom = std::max(bottom, y);
        if (std::hypot((x + 0.5) / 2 - logo.midX(), (y + 0.5) / 2 - logo.midY()) >= inside) ++outside;
      }
    ASSERT_GE(bottom, 0) << "the caption shows";
    EXPECT_EQ(outside, 0) << "pixels of the caption on or beyond the ring";
    const double height = (bottom - top + 1) / 2.0;
    if (c.lines > 1) {
      EXPECT_GT(height, 1.5 * 14) << "wrapped";
    } else {
      EXPECT_LT(height, 1.5 * 14) << "one line";
    }
  }
}

}  // namespace
