#include <gtest/gtest.h>

#include "core/util/app_settings.h"
#include "core/util/custom_operations.h"
#include "core/util/hex_color.h"
#include "core/util/keyboard_tags.h"

namespace {

using tk::KWEnhancedKeyboard;
namespace Action = tk::KeyboardToolbarAction;

TEST(KeyboardTags, TheSchemeForTwoAndThreeFields) {
  KWEnhancedKeyboard keyboard;
  keyboard.setNumberOfTextFields(2);
  EXPECT_EQ(keyboard.desiredTag(1), 212);
  EXPECT_EQ(keyboard.desiredTag(2), 121);
  keyboard.setNumberOfTextFields(3);
  EXPECT_EQ(keyboard.desiredTag(1), 312);
  EXPECT_EQ(keyboard.desiredTag(2), 123);
  EXPECT_EQ(keyboard.desiredTag(3), 231);
}

TEST(KeyboardTags, NeighboursWrapAround) {
  struct Case {
    int fields, current, next, previous;
  };
  const Case cases[] = {
      {2, 212, 121, 121}, {2, 121, 212, 212},  // two fields: each is the other's neighbour
      {3, 123, 231, 312}, {3, 312, 123, 231}, {3, 231, 312, 123},  // three fields
      {1, 111, 111, 111},                                          // one field is its own neighbour
  };
  for (const Case& c : cases) {
    KWEnhancedKeyboard keyboard;
    keyboard.setNumberOfTextFields(c.fields);
    keyboard.setCurrentIndex(c.current);
    EXPECT_EQ(keyboard.gimmieZaTag(Action::Next), c.next) << c.current;
    EXPECT_EQ(keyboard.gimmieZaTag(Action::Previous), c.previous) << c.current;
    EXPECT_EQ(keyboard.gimmieZaTag(Action::Done), 0) << c.current;
  }
}

// A neighbour is read from one digit of the current tag; a digit that names no field gives 0.
TEST(KeyboardTags, DigitsOutsideTheSchemeHaveNoNeighbour) {
  struct Case {
    int current, next, previous;
  };
  const Case cases[] = {{0, 0, 0}, {5, 0, 0}, {-123, 0, 0}, {1234, 0, 0}, {129, 0, 312}, {923, 231, 0}};
  KWEnhancedKeyboard keyboard;
  keyboard.setNumberOfTextFields(3);
  for (const Case& c : cases) {
    keyboard.setCurrentIndex(c.current);
    EXPECT_EQ(keyboard.gimmieZaTag(Action::Next), c.next) << c.current;
    EXPECT_EQ(keyboard.gimmieZaTag(Action::Previous), c.previous) << c.current;
  }
  EXPECT_EQ(keyboard.desiredTag(0), 0);
  EXPECT_EQ(keyboard.desiredTag(4), 0);
  keyboard.setNumberOfTextFields(10);  // a number would no longer fit one digit
  EXPECT_EQ(keyboard.desiredTag(1), 0);
}

TEST(KeyboardTags, ActionsReachTheDelegateOnlyWhileItLives) {
  struct Recorder : tk::KWEnhancedKeyboardDelegate {
    std::vector<int> actions;
    void userDidTouchDown(int action) override { actions.push_back(action); }
  };
  KWEnhancedKeyboard keyboard;
  keyboard.sendAction(Action::Done);  // no delegate: nothing happens
  auto recorder = std::make_shared<Recorder>();
  keyboard.setKeyboardToolbarDelegate(recorder);
  keyboard.sendAction(Action::Previous);
  keyboard.sendAction(Action::Done);
  EXPECT_EQ(recorder->actions, (std::vector<int>{1, 2}));
  EXPECT_EQ(keyboard.keyboardToolbarDelegate().lock(), recorder);
  recorder.reset();
  keyboard.sendAction(Action::Next);  // the screen has gone: nothing happens
  EXPECT_TRUE(keyboard.keyboardToolbarDelegate().expired());
}

TEST(AppSettings, FontNamesByKey) {
  EXPECT_EQ(tk::TKAppSettings::valueForSettingsKey(0), "Arial-BoldMT");
  EXPECT_EQ(tk::TKAppSettings::valueForSettingsKey(1), "Arial");
  EXPECT_FALSE(tk::TKAppSettings::valueForSettingsKey(2).has_value());
  EXPECT_FALSE(tk::TKAppSettings::valueForSettingsKey(-1).has_value());
}

TEST(HexColor, ParsesSixDigitsAndGivesGrayForAnythingElse) {
  const fm::Color teal = fm::Color::rgb(0x07, 0x60, 0x66);
  const fm::Color gray = tk::kUnreadableHexColor;
  const std::pair<const char*, fm::Color> cases[] = {
      {"076066", teal},
      {"  076066\n", teal},
      {"\t076066 \r\n", teal},
      {"0X076066", teal},
      {"0x076066", teal},
      {"0XFfFfFf", fm::Color::white()},
      {"ffffff", fm::Color::white()},
      {"000000", fm::Color::black()},
      {"#076066", gray},  // seven characters
      {"07606", gray},    // too short
      {"0X0760", gray},   // four digits after "0X"
      {"0X07606", gray},
      {"0X0X076066", gray},
      {"0760666", gray},
      {"", gray},
      {"   ", gray},
      {"07 066", gray},  // a space inside is no digit
      {"GG0000", gray},  // six characters that are not all digits
      {"x076066", gray},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(tk::colorWithHexString(text), expected) << '"' << text << '"';
    EXPECT_EQ(tk::KWCustomOperations::colorWithHexString(text), expected) << '"' << text << '"';
  }
  EXPECT_EQ(gray, (fm::Color{0.5, 0.5, 0.5, 1}));
}

}  // namespace
