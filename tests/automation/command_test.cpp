#include <gtest/gtest.h>

#include "platform/automation/command.h"

namespace fm::automation {
namespace {

TEST(ParseLine, SplitsNameArgumentsAndRest) {
  struct Case {
    const char* line;
    const char* name;
    std::vector<std::string> args;
    const char* rest;
  } cases[] = {
      {"tap Autentificare", "tap", {"Autentificare"}, "Autentificare"},
      {"  tap   Trimite comentariu  ", "tap", {"Trimite", "comentariu"}, "Trimite comentariu"},
      {"tap \"Trimite comentariu\"", "tap", {"Trimite comentariu"}, "Trimite comentariu"},
      {"tap #212", "tap", {"#212"}, "#212"},
      {"row 0 3", "row", {"0", "3"}, "0 3"},
      {"type \"spune \\\"da\\\"\"", "type", {"spune \"da\""}, "spune \"da\""},
      {"type \"\"", "type", {""}, ""},
      {"expect-state appStatus 101\r\n", "expect-state", {"appStatus", "101"}, "appStatus 101"},
      {"expect-state infoUser {\"id\": 4}",
       "expect-state",
       {"infoUser", "{id:", "4}"},
       "infoUser {\"id\": 4}"},
      {"screen", "screen", {}, ""},
      {"type Știucă mare", "type", {"Știucă", "mare"}, "Știucă mare"},
  };
  for (const auto& c : cases) {
    auto parsed = parseLine(c.line, 7);
    ASSERT_TRUE(parsed.ok()) << c.line;
    ASSERT_TRUE(parsed->has_value()) << c.line;
    const Command& cmd = **parsed;
    EXPECT_EQ(cmd.name, c.name) << c.line;
    EXPECT_EQ(cmd.args, c.args) << c.line;
    EXPECT_EQ(cmd.rest, c.rest) << c.line;
    EXPECT_EQ(cmd.line, 7);
  }
}

TEST(ParseLine, BlankAndCommentLinesGiveNothing) {
  for (const char* line : {"", "   ", "\t\r\n", "# tap Autentificare", "   # indented comment"}) {
    auto parsed = parseLine(line);
    ASSERT_TRUE(parsed.ok()) << line;
    EXPECT_FALSE(parsed->has_value()) << line;
  }
}

TEST(ParseLine, UnterminatedQuoteIsAnError) {
  auto parsed = parseLine("tap \"Trimite");
  ASSERT_FALSE(parsed.ok());
  EXPECT_NE(parsed.error().message.find("quote"), std::string::npos);
}

TEST(ParseNumber, WholeWordMustBeANumber) {
  EXPECT_EQ(parseNumber("45.70042"), 45.70042);
  EXPECT_EQ(parseNumber("-3"), -3.0);
  EXPECT_FALSE(parseNumber("4x"));
  EXPECT_FALSE(parseNumber(""));
  EXPECT_FALSE(parseNumber("nan"));
  EXPECT_EQ(parseInteger("12"), 12);
  EXPECT_FALSE(parseInteger("1.5"));
  EXPECT_FALSE(parseInteger("#3"));
  EXPECT_FALSE(parseInteger(""));
}

}  // namespace
}  // namespace fm::automation
