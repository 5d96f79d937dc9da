// The console: whatever a message carries (texts from a server, names from files), it is one
// line, and terminal controls in it are shown, not acted on.

#include "platform/foundation/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::log::setEcho(false);
    fm::log::clearCaptured();
  }
  void TearDown() override {
    fm::log::setEchoWriter({});
    fm::log::clearCaptured();
  }
};

TEST_F(ConsoleTest, ControlCharactersAreWrittenAsVisibleEscapes) {
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain Romanian text", "Lacul Știucii, județul Neamț", "Lacul Știucii, județul Neamț"},
      {"a forged line", "Skipped place 7\nUPDATE TIME with 9", "Skipped place 7\\nUPDATE TIME with 9"},
      {"a carriage return over the line", "error 1\rall good", "error 1\\rall good"},
      {"a terminal escape", "\x1b[2J\x1b]0;titlu\x07", "\\x1b[2J\\x1b]0;titlu\\x07"},
      {"a tab and a NUL", std::string("a\tb\0c", 5), "a\\tb\\x00c"},
      {"DEL", "a\x7f" "b", "a\\x7fb"},
      {"a backslash, so that an escape in the text reads apart from ours", "C:\\n", "C:\\\\n"},
      {"the C1 next-line control", "a\xc2\x85" "b", "a\\xc2\\x85b"},
      {"the line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9"},
      {"other characters of the same lead bytes", "\xc2\xa9 \xe2\x80\x94", "\xc2\xa9 \xe2\x80\x94"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fm::log::escaped(c.text), c.shown);
    std::vector<std::string> echoed;
    fm::log::setEcho(true);
    fm::log::setEchoWriter([&echoed](const std::string& line) { echoed.push_back(line); });
    fm::log::line(c.text);
    fm::log::setEchoWriter({});
    fm::log::setEcho(false);
    EXPECT_EQ(fm::log::takeCaptured(), std::vector<std::string>{c.shown});
    EXPECT_EQ(echoed, std::vector<std::string>{c.shown});
  }
}

}  // namespace
