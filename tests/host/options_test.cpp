/*
 * Checks parseOptions on the host's command line. The tests cover every option read into its
 * field, the defaults when no option is given, and, for each bad line, an error whose message
 * holds the expected text.
 */
#include <gtest/gtest.h>

#include "app/host.h"

namespace fm::host {
namespace {

TEST(HostOptions, ReadsEveryOption) {
  auto o = parseOptions({"--server",
                         "http://127.0.0.1:8123/",
                         "--home",
                         "/tmp/h",
                         "--script",
                         "s.fms",
                         "--screen",
                         "375x667",
                         "--system-version",
                         "6.1",
                         "--tz",
                         "Europe/London",
                         "--clock",
                         "manual",
                         "--shots",
                         "out",
                         "--bundle",
                         "b",
                         "--now",
                         "2014-06-02T08:00"});
  ASSERT_TRUE(o.ok()) << o.error().message;
  // The scheme and the trailing slash are stripped, leaving host:port.
  EXPECT_EQ(o->server, "127.0.0.1:8123");
  EXPECT_EQ(o->home, "/tmp/h");
  EXPECT_EQ(o->script, "s.fms");
  EXPECT_EQ(o->screenWidth, 375);
  EXPECT_EQ(o->screenHeight, 667);
  // systemVersion is optional; here it is set and compares equal to 6.1.
  EXPECT_EQ(o->systemVersion, 6.1);
  EXPECT_EQ(o->timeZone, "Europe/London");
  EXPECT_EQ(o->clock, dispatch::runloop::ClockMode::Manual);
  EXPECT_EQ(o->shots, "out");
  EXPECT_EQ(o->bundle, "b");
  EXPECT_EQ(o->now, "2014-06-02T08:00");
}

TEST(HostOptions, DefaultsAreThePhonesOwn) {
  // An empty argument list must succeed and yield only defaults.
  auto o = parseOptions({});
  ASSERT_TRUE(o.ok());
  EXPECT_EQ(o->screenWidth, 320);
  EXPECT_EQ(o->screenHeight, 568);
  // Without --system-version the value stays unset rather than zero.
  EXPECT_FALSE(o->systemVersion.has_value());
  EXPECT_EQ(o->clock, dispatch::runloop::ClockMode::Real);
  EXPECT_TRUE(o->script.empty());
}

TEST(HostOptions, BadOptionsAreNamed) {
  // Each case pairs arguments with a fragment the error message must contain. One case shows that
  // --now is refused unless --clock manual is also given.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"--home"}, "--home needs a value"},
      {{"--screen", "320"}, "--screen: \"320\" is not"},
      {{"--screen", "0x568"}, "--screen: \"0x568\" is not"},
      {{"--screen", "axb"}, "--screen: \"axb\" is not"},
      {{"--clock", "fast"}, "--clock: \"fast\" is neither"},
      {{"--clock", "manual", "--now", "June"}, "--now: \"June\" is not yyyy-MM-ddTHH:mm"},
      {{"--now", "2014-06-01T10:00"}, "--now needs --clock manual"},
      {{"--system-version", "seven"}, "--system-version: \"seven\" is not a number"},
      {{"--server", "https://example.ro"}, "only http://"},
      {{"--server", "http://host/path"}, "is not host[:port]"},
  };
  for (const auto& c : cases) {
    auto o = parseOptions(c.args);
    // Stops at the first case that parses, naming its first argument.
    ASSERT_FALSE(o.ok()) << c.args[0];
    // A substring match, so the rest of the message, such as the quoted value's explanation, may
    // vary.
    EXPECT_NE(o.error().message.find(c.message), std::string::npos) << o.error().message;
  }
}

}  // namespace
}  // namespace fm::host
