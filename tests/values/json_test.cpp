#include "platform/foundation/json.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/reply_arena.h"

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
  list.mutableList()->clear();  // break the cycle so the list can go
}

TEST(Json, AByteOrderMarkBeforeTheReplyIsSkipped) {
  auto r = json::parse("\xEF\xBB\xBF{\"valid\":true,\"name\":\"\xEF\xBB\xBFx\"}");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_TRUE((*r)["valid"].boolValue());
  EXPECT_EQ((*r)["name"].text(), "\xEF\xBB\xBFx");  // inside a text it is the text's own
  EXPECT_TRUE(json::parseFragment("\xEF\xBB\xBF" "12").ok());
  EXPECT_FALSE(json::parse("\xEF\xBB\xBF").ok());
  EXPECT_FALSE(json::parse("\xEF\xBB\xBF\xEF\xBB\xBF[]").ok());  // only one mark is skipped
}

TEST(Json, IntegersBeyond64BitsAreReadAsFloatingPoint) {
  struct Case {
    const char* text;
    bool isInt;
    double value;
  };
  const Case cases[] = {
      {"[9223372036854775807]", true, 9223372036854775807.0},
      {"[-9223372036854775808]", true, -9223372036854775808.0},
      {"[18446744073709551615]", false, 18446744073709551615.0},
      {"[18446744073709551616]", false, 18446744073709551616.0},
      {"[-9223372036854775809]", false, -9223372036854775809.0},
      {"[123456789012345678901234567890]", false, 1.2345678901234568e29},
  };
  for (const Case& c : cases) {
    auto r = json::parse(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    Value v = r->at(0);
    EXPECT_EQ(v.isInt(), c.isInt) << c.text;
    EXPECT_TRUE(v.isNumber()) << c.text;
    EXPECT_DOUBLE_EQ(v.doubleValue(), c.value) << c.text;
  }
  // The rest of the reply stays as it was: texts that look like big numbers, other numbers.
  auto r = json::parse(R"({"id":99999999999999999999999,"t":"99999999999999999999999","n":[1,2.5,-3e2],)"
                       R"("e":"a\"99999999999999999999999"})");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_TRUE((*r)["id"].isDouble());
  EXPECT_DOUBLE_EQ((*r)["id"].doubleValue(), 1e23);
  EXPECT_EQ((*r)["t"].text(), "99999999999999999999999");
  EXPECT_EQ((*r)["e"].text(), "a\"99999999999999999999999");
  EXPECT_TRUE((*r)["n"] == Value::list({1, 2.5, -300.0}));
  EXPECT_TRUE((*r)["n"].at(0).isInt());
  // A reply that is bad for another reason still fails.
  EXPECT_FALSE(json::parse("[99999999999999999999999, 01]").ok());
  EXPECT_FALSE(json::parse("[99999999999999999999999").ok());
  EXPECT_FALSE(json::parse("[-00000000000000000000000000001]").ok());
}

// Lists `depth` deep, the innermost holding 1.
std::string nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

TEST(Json, ReadingAndWritingShareOneDepthLimit) {
  for (int depth : {600, json::kMaxDepth}) {
    auto r = json::parse(nested(depth));
    ASSERT_TRUE(r.ok()) << depth << ": " << r.error().message;
    EXPECT_EQ(json::write(*r), nested(depth)) << depth;
    auto strict = json::writeStrict(*r);
    ASSERT_TRUE(strict.ok()) << depth;
    EXPECT_EQ(*strict, nested(depth));
  }
  EXPECT_FALSE(json::parse(nested(json::kMaxDepth + 1)).ok());
  // Built in memory one level deeper than a reply can be: refused by the strict writer, cut
  // where the limit is by the lenient one.
  Value v = Value(1);
  for (int i = 0; i < json::kMaxDepth + 1; ++i) v = Value::list({v});
  EXPECT_FALSE(json::writeStrict(v).ok());
  std::string lenient = json::write(v);
  EXPECT_EQ(lenient, std::string(json::kMaxDepth, '[') + "null" + std::string(json::kMaxDepth, ']'));
}

TEST(Json, AKeyGivenTwiceKeepsItsFirstPlaceAndLastValue) {
  for (int keys : {3, 40}) {  // searched in order, and hashed
    std::string text = "{";
    for (int k = 0; k < keys; ++k) text += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
    text += "\"k1\":\"again\"}";
    auto r = json::parse(text);
    ASSERT_TRUE(r.ok()) << r.error().message;
    const fm::Dict& d = *r->dictRef();
    ASSERT_EQ(d.size(), static_cast<std::size_t>(keys)) << keys;
    EXPECT_EQ(d.items()[1].first, "k1");
    EXPECT_EQ(d.get("k1").text(), "again");
    EXPECT_EQ(d.get("k" + std::to_string(keys - 1)).intValue(), keys - 1);
    EXPECT_TRUE(d.get("k" + std::to_string(keys)).isAbsent());
  }
}

// A reply read list element by element agrees with the reply parsed whole: the same texts are
// refused, and for the others the root's other members and the list's elements, put back
// together, are the whole parse's root.
TEST(Json, AListReadByElementAgreesWithTheWholeParse) {
  const std::string cases[] = {
      R"({"valid":true,"errormessage":null,"locations":[{"id":"1","name":"Balta"},{"id":2}]})",
      R"({"locations":[]})",
      R"(  {  "locations"  :  [  1 , "doi" , null , true , [ ] , { } , -2.5e3  ]  ,  "valid" : 1 }  )",
      "\xEF\xBB\xBF{\"locations\":[{\"id\":1}]}",
      // Brackets, braces, quotes and backslashes inside texts do not end anything.
      R"({"locations":[{"name":"a]}\"b\\","x":"[{"},"\\\\",{"q":"\\\""}],"after":"]"})",
      // A key spelled with an escape is the same key.
      R"({"loc\u0061tions":[{"id":7}]})",
      // A key given twice counts with its last value, whatever each was.
      R"({"locations":[{"id":1}],"locations":{"id":2}})",
      R"({"locations":{"id":2},"locations":[{"id":3}]})",
      R"({"locations":null})",
      R"({"valid":false,"errormessage":"Cheie greșită"})",
      R"({})",
      R"({"locations":[18446744073709551616,{"big":-9223372036854775809}]})",
      R"([{"locations":[1]}])",
      "{\"locations\":[{\"name\":\"Râul Argeș\\n\\u0219\"}]}",
      // Refused, as the whole parse refuses them.
      "",
      "   ",
      R"({"locations":[1,2})",
      R"({"locations":[1,2],})",
      R"({"locations":[1,,2]})",
      R"({"locations":[1 2]})",
      R"({"locations":[{"id":1]]})",
      R"({"locations":[{"id":1}])",
      R"({"locations":[01]})",
      R"({"locations":[tru]})",
      // A byte order mark belongs only at the very start.
      "{\"a\":\xEF\xBB\xBF" "5,\"locations\":[1]}",
      "{\"locations\":[\xEF\xBB\xBF" "1]}",
      R"({"locations":["open]})",
      R"({"locations":[1]} trailing)",
      R"({"locations":[1]}})",
      R"({"locations" [1]})",
      R"({locations:[1]})",
      R"({"a":1 "locations":[1]})",
      R"({"locations":[1],"b":})",
      "{\"locations\":[\"\xC3\"]}",
      "{\"locations\":[1]\x01}",
      "{\"bad\\q\":[1]}",
      R"({"locations":[{"a":1},{"b":2,}]})",
      R"({"locations":[1)",
      R"({"locations":)",
      R"({)",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text);
    // A string with no room after its text, so that every element is read where it lies only
    // within the text, and one with room, whose elements are parsed where they lie.
    for (bool room : {false, true}) {
      std::string held = text;
      if (room) held.reserve(text.size() + 64);
      auto whole = json::parse(std::string_view(held));
      auto scanned = room ? json::ListByElement::scan(held, "locations")
                          : json::ListByElement::scan(std::string_view(held), 0, "locations");
      ASSERT_EQ(whole.ok(), scanned.ok()) << (whole.ok() ? scanned.error().message : whole.error().message);
      if (!whole.ok()) continue;
      Value rebuilt = scanned->rest();
      if (scanned->hasList()) {
        ASSERT_TRUE(rebuilt.isDict());
        Value list = Value::newList();
        for (std::size_t i = 0; i < scanned->count(); ++i) {
          auto element = scanned->element(i);
          ASSERT_TRUE(element.ok()) << element.error().message;
          list.append(*element);
        }
        rebuilt.set("locations", list);
      }
      EXPECT_EQ(scanned->hasList(), (*whole)["locations"].isList());
      EXPECT_EQ(rebuilt, *whole) << json::write(rebuilt) << " against " << json::write(*whole);
    }
  }
}

// The elements are parsed one at a time: none of them holds memory of another, and the list's
// size costs no chunk of values at all.
TEST(Json, AListReadByElementHoldsOneElementAtATime) {
  std::string text = "{\"valid\":true,\"locations\":[";
  for (int i = 0; i < 20000; ++i) {
    if (i) text += ',';
    text += "{\"id\":" + std::to_string(i) + ",\"name\":\"Balta " + std::string(100, 'x') + "\"}";
  }
  text += "]}";
  auto scanned = json::ListByElement::scan(text, "locations");
  ASSERT_TRUE(scanned.ok()) << scanned.error().message;
  ASSERT_EQ(scanned->count(), 20000u);
  EXPECT_EQ(scanned->rest().arena(), nullptr) << "the other members are copied out of their chunks";
  auto last = scanned->element(19999);
  ASSERT_TRUE(last.ok());
  EXPECT_EQ((*last)["id"].intValue(), 19999);
  ASSERT_NE(last->arena(), nullptr);
  EXPECT_EQ(last->arena()->chunkCount(), 1u);
}
