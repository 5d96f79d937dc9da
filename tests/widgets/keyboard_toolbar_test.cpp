/*
 * Tests the toolbars that tk::getExtendedToolbar and tk::getDoneToolbarl build for a
 * tk::KWEnhancedKeyboard. The extended toolbar holds a momentary two-segment control, a flexible
 * space and Done, while the done toolbar holds only Done. Pressing a control sends its action to
 * the keyboard's toolbar delegate. The tests also show that the toolbar reaches the keyboard and
 * the delegate without keeping either alive, so nothing is sent once either is gone.
 */
#include "core/widgets/keyboard_toolbar.h"

#include <gtest/gtest.h>

#include "platform/ui/segmented_control.h"

namespace {

// Records every action in order, so a test can compare the whole sequence it received.
struct Recorder : tk::KWEnhancedKeyboardDelegate {
  std::vector<int> actions;
  void userDidTouchDown(int action) override { actions.push_back(action); }
};

// A delegate whose hearing outlives it: what it heard stays readable after it is gone.
struct Witness : tk::KWEnhancedKeyboardDelegate {
  explicit Witness(std::shared_ptr<std::vector<int>> heard) : heard(std::move(heard)) {}
  // The vector is shared with the test, so it can still be read after the witness is destroyed.
  std::shared_ptr<std::vector<int>> heard;
  void userDidTouchDown(int action) override { heard->push_back(action); }
};

// The segmented control is the custom view of the first item. dynamic_pointer_cast gives null if
// that view is of another kind, which the first test asserts against.
std::shared_ptr<fm::ui::SegmentedControl> segmentsOf(const fm::ui::Toolbar& toolbar) {
  return std::dynamic_pointer_cast<fm::ui::SegmentedControl>(toolbar.items().at(0)->customView());
}

TEST(KeyboardToolbar, ExtendedHoldsSegmentsSpaceAndDone) {
  auto keyboard = std::make_shared<tk::KWEnhancedKeyboard>();
  auto toolbar = tk::getExtendedToolbar(keyboard);
  EXPECT_EQ(toolbar->barStyle(), fm::ui::BarStyle::Default);
  EXPECT_EQ(toolbar->frame().height(), fm::ui::Toolbar::kHeight) << "sized to fit";
  ASSERT_EQ(toolbar->items().size(), 3u);
  auto segments = segmentsOf(*toolbar);
  ASSERT_TRUE(segments);
  EXPECT_TRUE(segments->isMomentary());
  EXPECT_EQ(segments->titleForSegment(0), "Precedentul");
  EXPECT_EQ(segments->titleForSegment(1), "Următorul");
  EXPECT_EQ(toolbar->items()[1]->systemItem(), fm::ui::BarButtonSystemItem::FlexibleSpace);
  EXPECT_EQ(toolbar->items()[2]->systemItem(), fm::ui::BarButtonSystemItem::Done);
  EXPECT_NE(tk::getExtendedToolbar(keyboard), toolbar) << "a new toolbar at every call";
}

TEST(KeyboardToolbar, EachControlSendsItsAction) {
  struct Case {
    const char* control;
    int expected;
  };
  // Previous and Next come from segments 0 and 1, and Done comes from pressing the third item.
  // Each case uses a fresh keyboard and recorder, so exactly one action is recorded.
  const Case cases[] = {{"previous", tk::KeyboardToolbarAction::Previous},
                        {"next", tk::KeyboardToolbarAction::Next},
                        {"done", tk::KeyboardToolbarAction::Done}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    auto keyboard = std::make_shared<tk::KWEnhancedKeyboard>();
    auto recorder = std::make_shared<Recorder>();
    keyboard->setKeyboardToolbarDelegate(recorder);
    auto toolbar = tk::getExtendedToolbar(keyboard);
    std::string which = c.control;
    if (which == "done") {
      toolbar->items()[2]->press();
    } else {
      segmentsOf(*toolbar)->tapSegment(which == "previous" ? 0 : 1);
    }
    EXPECT_EQ(recorder->actions, std::vector<int>{c.expected});
  }
}

// The control is momentary, so tapping segment 1 a second time sends its action again. The
// expected numbers show that Next is sent as 0 and Previous as 1.
TEST(KeyboardToolbar, TheMomentarySegmentsCanBePressedAgain) {
  auto keyboard = std::make_shared<tk::KWEnhancedKeyboard>();
  auto recorder = std::make_shared<Recorder>();
  keyboard->setKeyboardToolbarDelegate(recorder);
  auto toolbar = tk::getExtendedToolbar(keyboard);
  auto segments = segmentsOf(*toolbar);
  segments->tapSegment(1);
  segments->tapSegment(1);
  segments->tapSegment(0);
  EXPECT_EQ(recorder->actions, (std::vector<int>{0, 0, 1}));
}

TEST(KeyboardToolbar, NothingIsSentWithoutDelegateOrKeyboard) {
  auto keyboard = std::make_shared<tk::KWEnhancedKeyboard>();
  auto toolbar = tk::getExtendedToolbar(keyboard);
  // Tapped before any delegate is set.
  segmentsOf(*toolbar)->tapSegment(0);  // no delegate: nothing happens
  auto recorder = std::make_shared<Recorder>();
  keyboard->setKeyboardToolbarDelegate(recorder);
  // Drops the only strong reference to the keyboard. The taps that follow send nothing, so the
  // toolbar did not keep the keyboard alive.
  keyboard.reset();
  segmentsOf(*toolbar)->tapSegment(1);
  toolbar->items()[2]->press();
  EXPECT_TRUE(recorder->actions.empty()) << "the keyboard object is gone";

  // A delegate that has gone hears nothing, and the keyboard did not keep it alive.
  auto other = std::make_shared<tk::KWEnhancedKeyboard>();
  auto heard = std::make_shared<std::vector<int>>();
  auto otherToolbar = tk::getExtendedToolbar(other);
  // The weak pointer lets the test see that the witness is destroyed when its scope ends, which
  // shows the keyboard held the delegate without owning it.
  std::weak_ptr<Witness> watched;
  {
    auto witness = std::make_shared<Witness>(heard);
    watched = witness;
    other->setKeyboardToolbarDelegate(witness);
    otherToolbar->items()[2]->press();
    ASSERT_EQ(*heard, std::vector<int>{tk::KeyboardToolbarAction::Done}) << "heard while alive";
  }
  EXPECT_TRUE(watched.expired());
  otherToolbar->items()[2]->press();
  segmentsOf(*otherToolbar)->tapSegment(0);
  EXPECT_EQ(*heard, std::vector<int>{tk::KeyboardToolbarAction::Done}) << "nothing more once gone";
}

// getDoneToolbarl builds a black translucent bar with Done alone, and pressing Done sends the Done
// action to the delegate.
TEST(KeyboardToolbar, TheDoneToolbarIsBlackTranslucentWithDoneOnly) {
  auto keyboard = std::make_shared<tk::KWEnhancedKeyboard>();
  auto recorder = std::make_shared<Recorder>();
  keyboard->setKeyboardToolbarDelegate(recorder);
  auto toolbar = tk::getDoneToolbarl(keyboard);
  EXPECT_EQ(toolbar->barStyle(), fm::ui::BarStyle::BlackTranslucent);
  EXPECT_TRUE(toolbar->isTranslucent());
  ASSERT_EQ(toolbar->items().size(), 1u);
  EXPECT_EQ(toolbar->items()[0]->systemItem(), fm::ui::BarButtonSystemItem::Done);
  toolbar->items()[0]->press();
  EXPECT_EQ(recorder->actions, std::vector<int>{tk::KeyboardToolbarAction::Done});
}

}  // namespace
