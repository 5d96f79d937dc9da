#include "platform/foundation/compact_value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "platform/foundation/json.h"

namespace {

using fm::CompactNode;
namespace json = fm::json;

// The compact tree must answer exactly what the value tree answers for the same text.
TEST(CompactReply, GivesTheSameValuesAsTheValueParser) {
  const char* texts[] = {
      R"({"valid":true,"id":12,"lat":"45.1","zoom":9.5,"n":null,"l":[1,"a",{}],"e":"","f":false})",
      R"([[],[[]],{"a":{"b":{"c":[-9223372036854775808,18446744073709551615]}}}])",
      R"({"big":123456789012345678901234567890,"neg":-123456789012345678901234567890})",
      "\xEF\xBB\xBF{\"bom\":\"Știucă \\u00e9 🎣\",\"esc\":\"a\\\"b\\\\c\\n\"}",
      R"({"a":1,"b":2,"a":3})",
      // Texts held in the node and in the arena, at the border between the two.
      R"(["","1234567","20140531","201405311","Știu","Știucă"])",
  };
  for (const char* text : texts) {
    auto values = json::parse(text);
    auto compact = json::parsePooled(text);
    ASSERT_TRUE(values.ok()) << text;
    ASSERT_TRUE(compact.ok()) << text;
    EXPECT_TRUE(compact->toValue() == *values) << text << "\n" << json::write(compact->toValue());
    // Kinds survive the round trip too (== compares 1 and 1.0 equal).
    EXPECT_EQ(json::write(compact->toValue()), json::write(*values)) << text;
  }
}

TEST(CompactReply, RefusesWhatTheValueParserRefuses) {
  const char* bad[] = {"",   "{\"a\":1} trailing", "{\"a\":01}",           "\"just a text\"",
                       "42", "<html>500</html>",   "{\"a\":\"\xff\xfe\"}", "[[[[[[[[[["};
  for (const char* text : bad) {
    auto r = json::parsePooled(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().code, json::parse(text).error().code) << text;
  }
  std::string deep(100000, '[');
  deep += std::string(100000, ']');
  EXPECT_FALSE(json::parsePooled(deep).ok());
}

// simdjson keeps both copies of a repeated key; the tree keeps one, at its first place, with its
// last value, whether the object is searched in order or hashed, and for keys too long to share.
TEST(CompactReply, AKeyGivenTwiceKeepsItsFirstPlaceAndLastValue) {
  std::string longKey(100, 'k');
  for (int keys : {3, 40}) {
    for (const std::string& prefix : {std::string("k"), longKey}) {
      std::string text = "{";
      for (int k = 0; k < keys; ++k)
        text += "\"" + prefix + std::to_string(k) + "\":" + std::to_string(k) + ",";
      // A large nested object between the two copies must not hide the first one.
      text += "\"nested\":{";
      for (int k = 0; k < 30; ++k) text += std::string(k ? "," : "") + "\"n" + std::to_string(k) + "\":0";
      text += "},\"" + prefix + "1\":\"again\"}";
      auto r = json::parsePooled(text);
      ASSERT_TRUE(r.ok()) << r.error().message;
      const CompactNode& root = r->root();
      ASSERT_EQ(root.count(), static_cast<std::size_t>(keys + 1)) << keys;
      EXPECT_EQ(root.fields()[1].key.view(), prefix + "1");
      ASSERT_NE(root.find(prefix + "1"), nullptr);
      EXPECT_EQ(root.find(prefix + "1")->textView(), "again");
      EXPECT_EQ(root.find("nested")->count(), 30u);
      EXPECT_EQ(root.find(prefix + std::to_string(keys)), nullptr);
    }
  }
}

TEST(CompactReply, ShortKeysAreSharedBetweenRepliesAndLongOnesAreNot) {
  std::string longKey(100, 'x');
  auto a = json::parsePooled(R"({"type_name":1})");
  auto b = json::parsePooled(R"({"type_name":2})");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->root().fields()[0].key.data, b->root().fields()[0].key.data);
  // Keys that agree in their length and their first and last 8 bytes are still two keys.
  auto twins = json::parsePooled(
      R"({"location_X_image_names":1,"location_Y_image_names":2,"location_X_image_names":3})");
  ASSERT_TRUE(twins.ok());
  ASSERT_EQ(twins->root().count(), 2u);
  EXPECT_EQ(twins->root().find("location_X_image_names")->i, 3);
  EXPECT_EQ(twins->root().find("location_Y_image_names")->i, 2);
  auto c = json::parsePooled("{\"" + longKey + "\":1}");
  ASSERT_TRUE(c.ok());
  EXPECT_FALSE(c->root().fields()[0].key.interned);
  EXPECT_EQ(c->root().fields()[0].key.view(), longKey);
}

// A reply larger than a chunk, and a text larger than a chunk, stay whole; the chunks go back to
// the thread's pool when the last holder lets go, and the next reply takes them again.
TEST(CompactReply, ChunksAreKeptForTheNextReplyAndLongTextsStayWhole) {
  std::string huge(3 * fm::ReplyArena::kChunkBytes, 'a');
  huge[12345] = 'b';
  std::string text = "[";
  for (int i = 0; i < 60000; ++i) text += "\"place " + std::to_string(i) + "\",";
  text += "\"" + huge + "\"]";

  std::size_t pooledBefore = fm::ReplyArena::pooledChunksOfThisThread();
  std::size_t chunks = 0;
  {
    auto r = json::parsePooled(text);
    ASSERT_TRUE(r.ok());
    fm::CompactReply kept = *r;  // a second holder
    chunks = kept.arena()->chunkCount();
    EXPECT_GE(chunks, 3u);
    EXPECT_EQ(kept.arena()->holders(), 2u);
    ASSERT_EQ(kept.root().count(), 60001u);
    EXPECT_EQ(kept.root().at(59999)->textView(), "place 59999");
    EXPECT_EQ(kept.root().at(60000)->textView(), huge);
    EXPECT_EQ(kept.root().at(60001), nullptr);
  }
  // Every standard chunk came back, those taken from the pool and those new (the huge text's
  // own chunk is not kept).
  std::size_t pooledAfter = fm::ReplyArena::pooledChunksOfThisThread();
  EXPECT_EQ(pooledAfter,
            std::min(std::max(pooledBefore, chunks - 1), fm::ReplyArena::kPooledChunksPerThread));
  {
    auto again = json::parsePooled(R"({"a":"b"})");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(fm::ReplyArena::pooledChunksOfThisThread(), pooledAfter - 1);
  }
  EXPECT_EQ(fm::ReplyArena::pooledChunksOfThisThread(), pooledAfter);
}

// A reply parsed on one queue and dropped on another: the tree stays readable until the last
// holder lets go, wherever that is.
TEST(CompactReply, IsReleasedOnAnotherThreadIntact) {
  auto r = json::parsePooled(R"({"locations":[{"id":"1","name":"Lacul Snagov"}]})");
  ASSERT_TRUE(r.ok());
  fm::CompactReply reply = std::move(*r);
  std::string seen;
  std::thread other([&seen, moved = std::move(reply)]() mutable {
    seen = std::string(moved.root().find("locations")->at(0)->find("name")->textView());
    moved = fm::CompactReply();
  });
  other.join();
  EXPECT_EQ(seen, "Lacul Snagov");
}

}  // namespace
