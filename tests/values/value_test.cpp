/*
 * Checks how fm::Value behaves on its own. Null and absent are distinct values. Reading a value of
 * the wrong kind gives zero, empty or absent instead of failing. Texts are read as numbers and
 * booleans from their start. Lists and dictionaries are shared by every copy unless deep-copied,
 * and dictionaries keep insertion order. Objects derived from fm::Object answer by key like
 * dictionaries. Each test builds its own values, so the tests need no order.
 */
#include "platform/foundation/value.h"

#include <gtest/gtest.h>

using fm::Value;

// A null reads as zero, false and empty and has no keys, yet it compares unequal to the absent
// value, and the two descriptions tell them apart.
TEST(Value, NullAnswersAsEmptyAndDiffersFromAbsent) {
  Value null = Value::null();
  Value absent;
  EXPECT_TRUE(null.isNull());
  EXPECT_FALSE(null.isAbsent());
  EXPECT_TRUE(absent.isAbsent());
  EXPECT_FALSE(null == absent);
  EXPECT_EQ(null.length(), 0u);
  EXPECT_EQ(null.intValue(), 0);
  EXPECT_EQ(null.doubleValue(), 0.0);
  EXPECT_FALSE(null.boolValue());
  EXPECT_TRUE(null["anything"].isAbsent());
  EXPECT_EQ(null.description(), "0(NSNull)");
  EXPECT_EQ(absent.description(), "(null)");
}

TEST(Value, SplittingATextAndTheNullsEmptyAnswer) {
  // Each pair is an input and its expected split by "|". Empty pieces are kept, so "a||b|" gives
  // four parts and "" gives one empty text. A null gives an empty list, while absent and a number
  // give absent. The kind is compared as well as equality.
  const std::pair<Value, Value> cases[] = {
      {Value("Crap|Știucă|Somn"), Value::list({Value("Crap"), Value("Știucă"), Value("Somn")})},
      {Value("a||b|"), Value::list({Value("a"), Value(""), Value("b"), Value("")})},
      {Value(""), Value::list({Value("")})},
      {Value("fără"), Value::list({Value("fără")})},
      {Value::null(), Value::newList()},
      {Value(), Value()},
      {Value(12), Value()},
  };
  for (const auto& [in, out] : cases) {
    const Value parts = in.componentsSeparatedByString("|");
    EXPECT_EQ(parts.kind(), out.kind()) << in.description();
    EXPECT_EQ(parts, out) << in.description();
  }
  EXPECT_EQ(Value("a, b").componentsSeparatedByString(", "), Value::list({Value("a"), Value("b")}));
  // A fresh list each time: the null's answer is nobody's shared list.
  Value first = Value::null().componentsSeparatedByString(",");
  first.append(Value("x"));
  EXPECT_EQ(Value::null().componentsSeparatedByString(",").count(), 0u);
}

TEST(Value, BoolReadingOfTexts) {
  // The cases mark the rule. After leading spaces, a text starting with y or T counts as true, and
  // a signed number counts as true when it is nonzero ("+0012", "-0009"). "000", "x1", "no" and ""
  // read as false, as does a number 0, while 0.5 reads as true.
  struct Case {
    Value v;
    bool expected;
  } cases[] = {
      {Value(true), true},   {Value(1), true},      {Value("yes"), true},   {Value("  +0012"), true},
      {Value("no"), false},  {Value(0), false},     {Value::null(), false}, {Value(), false},
      {Value("True"), true}, {Value("000"), false}, {Value("-0009"), true}, {Value(""), false},
      {Value(0.5), true},    {Value("  y"), true},  {Value("x1"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.boolValue(), c.expected) << c.v.description();
}

TEST(Value, NumbersFromTextsReadTheirStart) {
  // A text is read as a number from its start after spaces, stopping at the first character that
  // does not fit. A text with no digits gives 0, a double is cut toward zero (3.9 gives 3), and an
  // integer too large for 64 bits saturates at INT64_MAX.
  EXPECT_EQ(Value(" 42abc").intValue(), 42);
  EXPECT_EQ(Value("-7").intValue(), -7);
  EXPECT_EQ(Value("abc").intValue(), 0);
  EXPECT_DOUBLE_EQ(Value("45.5 N").doubleValue(), 45.5);
  EXPECT_EQ(Value(3.9).intValue(), 3);
  EXPECT_EQ(Value("99999999999999999999").intValue(), INT64_MAX);
}

// Integer and floating kinds stay apart but compare by value, so 1 equals 1.0 while the text "1"
// does not. Whole doubles print without a fraction.
TEST(Value, IntegersAndFloatingPointStayApartButCompareByValue) {
  EXPECT_TRUE(Value(1).isInt());
  EXPECT_TRUE(Value(1.0).isDouble());
  EXPECT_TRUE(Value(1) == Value(1.0));
  EXPECT_FALSE(Value(1) == Value("1"));
  EXPECT_EQ(Value(2.5).description(), "2.5");
  EXPECT_EQ(Value(3.0).description(), "3");
}

// Copying a Value shares its list, so an append through the alias shows in the original, while
// deepCopy gives a list of its own. An index past the end reads as absent.
TEST(Value, ListsAreSharedReferences) {
  Value list = Value::newList();
  Value alias = list;
  alias.append(Value("a"));
  EXPECT_EQ(list.count(), 1u);
  EXPECT_EQ(list.last().text(), "a");
  Value copy = list.deepCopy();
  copy.append(Value("b"));
  EXPECT_EQ(list.count(), 1u);
  EXPECT_TRUE(list.at(5).isAbsent());
}

// Setting a key to absent removes it and keeps the order of the rest, while setting null stores a
// null value.
TEST(Value, DictKeepsInsertionOrderAndAbsentRemoves) {
  Value d = Value::dict({{"b", 1}, {"a", 2}, {"c", 3}});
  EXPECT_EQ(d.dictRef()->keys(), (std::vector<std::string>{"b", "a", "c"}));
  d.set("a", Value());
  EXPECT_EQ(d.dictRef()->keys(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(d["c"].intValue(), 3);
  d.set("b", Value::null());
  EXPECT_TRUE(d["b"].isNull());
}

// A text has no keys, elements or count, an append to it is ignored, and a number's text is empty.
TEST(Value, WrongKindsGiveNothingInsteadOfFailing) {
  Value text("abc");
  EXPECT_TRUE(text["id"].isAbsent());
  EXPECT_TRUE(text.at(0).isAbsent());
  EXPECT_EQ(text.count(), 0u);
  text.append(Value(1));  // no effect
  EXPECT_EQ(text.text(), "abc");
  EXPECT_EQ(Value(5).text(), "");
}

// Each Romanian letter is one UTF-16 unit, while the emoji lies outside the basic plane and takes
// a surrogate pair, so it counts 2.
TEST(Value, LengthCountsUtf16Units) {
  EXPECT_EQ(Value("ăîș").length(), 3u);
  EXPECT_EQ(Value("🎣").length(), 2u);
}

namespace {
// The smallest fm::Object: it answers only "name" and lists that as its only key.
struct Record : fm::Object {
  fm::Value valueForKey(std::string_view key) const override {
    return key == "name" ? fm::Value("Lacul Roșu") : fm::Value();
  }
  std::vector<std::string> keys() const override { return {"name"}; }
};
}  // namespace

TEST(Value, ObjectsAnswerByKeyLikeDictionaries) {
  Value record(std::make_shared<Record>());
  EXPECT_TRUE(record.isRecord());
  EXPECT_EQ(record["name"].text(), "Lacul Roșu");
  EXPECT_TRUE(record["id"].isAbsent());
}

// 100 keys are set, then every third one from key0 to key99 (34 keys) is removed, leaving 66, and
// key5 is overwritten in place. The first remaining items are key1 and key2, so index 1 being key2
// shows that order survives removals.
TEST(Value, LargeDictionariesFindEveryKeyAfterChanges) {
  Value held = Value::newDict();
  fm::Dict& d = *held.mutableDict();
  for (int i = 0; i < 100; ++i) d.set("key" + std::to_string(i), Value(i));
  for (int i = 0; i < 100; i += 3) d.remove("key" + std::to_string(i));
  d.set("key5", Value("five"));
  for (int i = 0; i < 100; ++i) {
    Value v = d.get("key" + std::to_string(i));
    if (i % 3 == 0) {
      EXPECT_TRUE(v.isAbsent()) << i;
    } else if (i == 5) {
      EXPECT_EQ(v.text(), "five");
    } else {
      EXPECT_EQ(v.intValue(), i);
    }
  }
  EXPECT_EQ(d.size(), 66u);
  EXPECT_EQ(d.items()[1].first, "key2");  // insertion order survives removals
}
