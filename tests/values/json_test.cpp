#include "platform/foundation/json.h"

#include <gtest/gtest.h>

#include <cmath>

using fm::Value;
namespace json = fm::json;

TEST(Json, ParsesRepliesIntoValues) {
  auto r = json::parse(R"({"valid":true,"id":12,"lat":"45.1","zoom":9.5,"n":null,"l":[1,"a",{}]})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  const Value& v = *r;
  EXPECT_TRUE(v["valid"].isBool());
  EXPECT_TRUE(v["id"].isInt());
  EXPECT_EQ(v["id"].intValue(), 12);
  EXPECT_TRUE(v["zoom"].isDouble());
  EXPECT_TRUE(v["n"].isNull());
  EXPECT_TRUE(v["missing"].isAbsent());
  EXPECT_EQ(v["l"].count(), 3u);
  EXPECT_EQ(v["lat"].text(), "45.1");
}

TEST(Json, RejectsBadTextWithAMessage) {
  const char* bad[] = {
      "",                      // empty
      "{\"a\":1} trailing",    // trailing garbage
      "{\"a\":01}",            // bad number
      "{\"a\":1,}",            // trailing comma
      "\"just a text\"",       // root not a container
      "42",                    // root not a container
      "<html>500</html>",      // an error page
      "{\"a\":\"\xff\xfe\"}",  // invalid UTF-8
      "[[[[[[[[[[",            // unterminated
  };
  for (const char* text : bad) {
    auto r = json::parse(text);
    EXPECT_FALSE(r.ok()) << text;
    if (!r.ok()) {
      EXPECT_FALSE(r.error().message.empty());
    }
  }
}

TEST(Json, DeepNestingIsAnErrorNotACrash) {
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  EXPECT_FALSE(json::parse(deep).ok());
}

TEST(Json, FragmentsAllowAnyRoot) {
  auto r = json::parseFragment("\"text\"");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->text(), "text");
}

TEST(Json, WritesAndReadsBack) {
  Value v = Value::dict({{"name", "Lacul Roșu \"mare\"\n"},
                         {"n", Value::null()},
                         {"list", Value::list({1, 2.5, true, "🎣"})},
                         {"ctl", std::string("a\x01z")}});
  for (auto style : {json::Style::Compact, json::Style::Pretty}) {
    std::string text = json::write(v, style);
    auto back = json::parse(text);
    ASSERT_TRUE(back.ok()) << text;
    EXPECT_TRUE(*back == v) << text;
  }
  EXPECT_EQ(json::write(Value::list({1, "a"})), "[1,\"a\"]");
  EXPECT_NE(json::write(v, json::Style::Pretty).find('\n'), std::string::npos);
}

TEST(Json, StrictWritingRefusesWhatJsonCannotHold) {
  EXPECT_FALSE(json::writeStrict(Value::dict({{"x", NAN}})).ok());
  EXPECT_FALSE(json::writeStrict(Value::dict({{"d", fm::Date{5}}})).ok());
  EXPECT_FALSE(json::writeStrict(Value("root text")).ok());
  auto ok = json::writeStrict(Value::dict({{"8", "Da"}}), json::Style::Pretty);
  ASSERT_TRUE(ok.ok());
  EXPECT_TRUE(json::parse(*ok)->valueForKey("8") == Value("Da"));
}

TEST(Json, AListThatHoldsItselfIsRefusedNotOverflowed) {
  Value list = Value::newList();
  list.append(list);
  EXPECT_FALSE(json::writeStrict(list).ok());
  std::string text = json::write(list);  // lenient: cut off, still JSON
  EXPECT_TRUE(json::parse(text).ok());
  list.listRef()->clear();  // break the cycle so the list can go
}
