#include "tests/ui/ui_test_support.h"

#include <optional>

namespace fm::ui::testing {
namespace {

class AnimationTest : public PhoneTest {};

TEST_F(AnimationTest, OneSecondAnimationCompletesAtOneSecondAndNotBefore) {
  auto v = std::make_shared<View>(Rect{0, 568, 320, 100});
  std::optional<bool> finished;
  animate(
      1.0, {0, AnimationCurve::EaseIn},
      [&] {
        v->setFrame({0, 468, 320, 100});
      },
      [&](bool f) { finished = f; });
  // The property holds where it is going; the presentation moves with the clock.
  EXPECT_EQ(v->frame().y(), 468);
  EXPECT_EQ(v->presentationFrame().y(), 568);
  advance(0.5);
  EXPECT_FALSE(finished.has_value());
  double mid = v->presentationFrame().y();
  EXPECT_LT(mid, 568);
  EXPECT_GT(mid, 468 + 50);  // ease-in: less than half the way at half the time
  advance(0.499);
  EXPECT_FALSE(finished.has_value());
  advance(0.001);
  ASSERT_TRUE(finished.has_value());
  EXPECT_TRUE(*finished);
  EXPECT_EQ(v->presentationFrame(), v->frame());
  EXPECT_EQ(runningAnimationCount(), 0);
}

TEST_F(AnimationTest, InterruptedAnimationReportsNotFinished) {
  auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
  std::vector<std::pair<std::string, bool>> done;
  animate(
      1.0,
      [&] {
        v->setFrame({0, 100, 100, 100});
      },
      [&](bool f) { done.emplace_back("first", f); });
  advance(0.5);
  Rect halfway = v->presentationFrame();
  animate(
      1.0,
      [&] {
        v->setFrame({0, 300, 100, 100});
      },
      [&](bool f) { done.emplace_back("second", f); });
  // The new animation starts from where the old one had got to.
  EXPECT_EQ(v->presentationFrame(), halfway);
  idle();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], std::make_pair(std::string("first"), false));
  advance(1.0);
  ASSERT_EQ(done.size(), 2u);
  EXPECT_EQ(done[1], std::make_pair(std::string("second"), true));
}

TEST_F(AnimationTest, UnanimatedChangeAndCancelInterruptToo) {
  auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
  std::vector<bool> done;
  animate(
      1.0, [&] { v->setAlpha(0); }, [&](bool f) { done.push_back(f); });
  v->setAlpha(0.5);
  idle();
  EXPECT_EQ(done, (std::vector<bool>{false}));
  animate(
      1.0, [&] { v->setBackgroundColor(Color::white()); }, [&](bool f) { done.push_back(f); });
  v->cancelAnimations();
  idle();
  EXPECT_EQ(done, (std::vector<bool>{false, false}));
  advance(2);
  EXPECT_EQ(done.size(), 2u);  // each completion runs once
}

TEST_F(AnimationTest, BackgroundColourFadesOnTheClock) {
  auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
  v->setBackgroundColor(Color::rgb(1, 22, 27));
  animate(1.0, {0, AnimationCurve::Linear}, [&] { v->setBackgroundColor(Color::clear()); });
  advance(0.25);
  EXPECT_NEAR(v->presentationBackgroundColor().a, 0.75, 1e-6);
  EXPECT_EQ(v->backgroundColor(), Color::clear());
  advance(1);
  EXPECT_EQ(v->presentationBackgroundColor(), Color::clear());
}

TEST_F(AnimationTest, DelayAndDisabledAnimations) {
  auto v = std::make_shared<View>(Rect{0, 0, 100, 100});
  std::optional<bool> finished;
  animate(
      0.5, {0.5, AnimationCurve::Linear}, [&] { v->setAlpha(0); }, [&](bool f) { finished = f; });
  advance(0.4);
  EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1.0);
  advance(0.59);
  EXPECT_FALSE(finished.has_value());
  advance(0.01);
  EXPECT_EQ(finished, std::optional<bool>(true));

  setAnimationsEnabled(false);
  finished.reset();
  animate(
      5, [&] { v->setAlpha(1); }, [&](bool f) { finished = f; });
  EXPECT_DOUBLE_EQ(v->presentationAlpha(), 1.0);
  idle();
  EXPECT_EQ(finished, std::optional<bool>(true));
}

TEST_F(AnimationTest, CurvesStartAndEndAtTheEnds) {
  for (auto c :
       {AnimationCurve::Linear, AnimationCurve::EaseIn, AnimationCurve::EaseOut, AnimationCurve::EaseInOut}) {
    EXPECT_NEAR(curveProgress(c, 0), 0, 1e-6);
    EXPECT_NEAR(curveProgress(c, 1), 1, 1e-6);
  }
  EXPECT_LT(curveProgress(AnimationCurve::EaseIn, 0.5), 0.5);
  EXPECT_GT(curveProgress(AnimationCurve::EaseOut, 0.5), 0.5);
  EXPECT_NEAR(curveProgress(AnimationCurve::EaseInOut, 0.5), 0.5, 1e-3);
}

TEST_F(AnimationTest, WindowPushTransitionIsRecordedAndRunsOnTheClock) {
  auto w = showWindow(std::make_shared<ViewController>());
  bool over = false;
  Transition push;
  push.type = TransitionType::Push;
  push.subtype = TransitionSubtype::FromBottom;
  push.duration = 0.3;
  push.timing = TimingFunction::EaseInEaseOut;
  w->layer().addTransition(push, "transition", [&] { over = true; });
  ASSERT_EQ(w->layer().transitions().size(), 1u);
  const Transition& t = w->layer().transitions().back();
  EXPECT_EQ(t.subtype, TransitionSubtype::FromBottom);
  EXPECT_DOUBLE_EQ(t.duration, 0.3);
  EXPECT_EQ(t.timing, TimingFunction::EaseInEaseOut);
  EXPECT_NE(w->layer().activeTransition(), nullptr);
  advance(0.29);
  EXPECT_FALSE(over);
  advance(0.01);
  EXPECT_TRUE(over);
  EXPECT_EQ(w->layer().activeTransition(), nullptr);
}

}  // namespace
}  // namespace fm::ui::testing
