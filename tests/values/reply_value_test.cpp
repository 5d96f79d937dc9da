// Values of a parsed reply: one arena per reply, shared keys, containers that move to the heap
// when they are changed, and a reply that is freed whole once nothing holds any of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "platform/foundation/json.h"
#include "platform/foundation/reply_arena.h"
#include "platform/foundation/value.h"

namespace {

using fm::Value;
namespace json = fm::json;

Value parsed(const std::string& text) {
  auto r = json::parse(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? *r : Value();
}

// simdjson keeps both copies of a repeated key; a dictionary keeps one, at its first place, with
// its last value, whether it is searched in order or hashed, and for keys too long to share.
TEST(ReplyValues, AKeyGivenTwiceKeepsItsFirstPlaceAndLastValue) {
  std::string longKey(100, 'k');
  for (int keys : {3, 40}) {
    for (const std::string& prefix : {std::string("k"), longKey}) {
      std::string text = "{";
      for (int k = 0; k < keys; ++k) text += "\"" + prefix + std::to_string(k) + "\":" + std::to_string(k) + ",";
      // A large nested object between the two copies must not hide the first one.
      text += "\"nested\":{";
      for (int k = 0; k < 30; ++k) text += std::string(k ? "," : "") + "\"n" + std::to_string(k) + "\":0";
      text += "},\"" + prefix + "1\":\"again\"}";
      Value root = parsed(text);
      ASSERT_EQ(root.count(), static_cast<std::size_t>(keys + 1)) << keys;
      EXPECT_EQ(root.dictRef()->items()[1].first, prefix + "1");
      EXPECT_EQ(root[prefix + "1"].text(), "again");
      EXPECT_EQ(root["nested"].count(), 30u);
      EXPECT_EQ(root["nested"]["n29"].intValue(), 0);
      EXPECT_TRUE(root[prefix + std::to_string(keys)].isAbsent());
      // Every key is found, the large dictionaries through their table.
      for (int k = 0; k < keys; ++k)
        EXPECT_EQ(root[prefix + std::to_string(k)].intValue(), k == 1 ? 0 : k) << prefix.size() << " " << k;
    }
  }
}

TEST(ReplyValues, ShortKeysAreSharedBetweenRepliesAndLongOnesAreNot) {
  std::string longKey(100, 'x');
  Value a = parsed(R"({"type_name":1})");
  Value b = parsed(R"({"type_name":2})");
  EXPECT_EQ(a.dictRef()->items()[0].first.data(), b.dictRef()->items()[0].first.data());
  // Keys that agree in their length and their first and last 8 bytes are still two keys.
  Value twins = parsed(R"({"location_X_image_names":1,"location_Y_image_names":2,"location_X_image_names":3})");
  ASSERT_EQ(twins.count(), 2u);
  EXPECT_EQ(twins["location_X_image_names"].intValue(), 3);
  EXPECT_EQ(twins["location_Y_image_names"].intValue(), 2);
  // Short keys of every length up to 8 bytes (read as one word) stay apart.
  Value shortKeys = parsed(R"({"":0,"a":1,"ab":2,"abc":3,"abcd":4,"abcde":5,"abcdef":6,"abcdefg":7,"abcdefgh":8,"b":9})");
  ASSERT_EQ(shortKeys.count(), 10u);
  EXPECT_EQ(shortKeys["abcdefg"].intValue(), 7);
  EXPECT_EQ(shortKeys["b"].intValue(), 9);
  EXPECT_EQ(shortKeys[""].intValue(), 0);
  Value c = parsed("{\"" + longKey + "\":1}");
  Value d = parsed("{\"" + longKey + "\":2}");
  EXPECT_NE(c.dictRef()->items()[0].first.data(), d.dictRef()->items()[0].first.data());
  EXPECT_EQ(c[longKey].intValue(), 1);
}

// What is copied out of a reply outlives the reply: texts held in the value and in the arena,
// lists and dictionaries.
TEST(ReplyValues, WhatIsTakenOutOfAReplyOutlivesIt) {
  Value name, shortText, place, images;
  {
    Value root = parsed(R"({"locations":[{"id":"17","name":"Lacul Snagov de lângă București",
                         "images":["http://127.0.0.1/a.png","http://127.0.0.1/b.png"]}]})");
    place = root["locations"].at(0);
    name = place["name"];
    shortText = place["id"];
    images = place["images"];
    EXPECT_NE(root.arena(), nullptr);
    EXPECT_EQ(name.arena(), root.arena());
  }
  EXPECT_EQ(name.text(), "Lacul Snagov de lângă București");
  EXPECT_EQ(shortText.text(), "17");
  EXPECT_EQ(place["images"].at(1).text(), "http://127.0.0.1/b.png");
  EXPECT_EQ(images.count(), 2u);
  Value moved = std::move(name);
  EXPECT_TRUE(name.isAbsent());
  EXPECT_EQ(moved.text(), "Lacul Snagov de lângă București");
}

// What is kept far longer than its reply (a stored record's values) is taken out of it whole:
// the copy reads the same and holds none of the reply.
TEST(ReplyValues, AValueWithoutItsReplyHoldsNoneOfIt) {
  Value reply = parsed(R"({"name":"Balta de la marginea satului","tags":["crap","știucă de peste un metru"],"n":7})");
  fm::ReplyArena* arena = reply.arena();
  ASSERT_NE(arena, nullptr);
  Value name = reply["name"].withoutReply();
  Value tags = reply["tags"].withoutReply();
  Value n = reply["n"].withoutReply();
  EXPECT_EQ(arena->holders(), 1u);
  EXPECT_EQ(name.arena(), nullptr);
  EXPECT_EQ(tags.arena(), nullptr);
  EXPECT_EQ(tags.at(1).arena(), nullptr);
  reply = Value();
  EXPECT_EQ(name.text(), "Balta de la marginea satului");
  EXPECT_EQ(tags, Value::list({Value("crap"), Value("știucă de peste un metru")}));
  EXPECT_EQ(n, Value(7));
  // A value of no reply is itself.
  Value own("un text al nostru, mai lung de douăsprezece litere");
  EXPECT_EQ(own.withoutReply().text().data(), own.text().data());
}

// Texts on both sides of the border between those held in the value and those held elsewhere,
// from a reply and made directly, read back whole and compare equal.
TEST(ReplyValues, TextsOnBothSidesOfTheInlineBorderReadBackWhole) {
  const std::string texts[] = {"", "a", "44.123456", "123456789012", "1234567890123", "Știucă mare", "Știucă mare!"};
  std::string json = "[";
  for (const std::string& t : texts) json += (json.size() > 1 ? ",\"" : "\"") + t + "\"";
  json += "]";
  std::vector<Value> kept;
  {
    Value root = parsed(json);
    ASSERT_EQ(root.count(), std::size(texts));
    for (std::size_t i = 0; i < root.count(); ++i) kept.push_back(root.at(i));
  }
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(kept[i].text(), texts[i]);
    EXPECT_EQ(Value(texts[i]).text(), texts[i]);
    EXPECT_TRUE(kept[i] == Value(texts[i])) << texts[i];
    Value copy = kept[i];
    EXPECT_EQ(copy.text(), texts[i]);
  }
}

// A reply's list or dictionary changed after parsing is changed for everyone who holds it, the
// reply included, and stays so after the reply's root is gone.
TEST(ReplyValues, ChangedContainersAreSharedByEveryHolder) {
  Value list, dict;
  {
    Value root = parsed(R"({"list":["a","bb"],"place":{"name":"Balta Știucii","views":"3"}})");
    list = root["list"];
    dict = root["place"];
    list.append(Value("un text mai lung de opt octeți"));
    for (int i = 0; i < 40; ++i) list.append(Value(i));  // grows past its first heap room
    dict.set("views", Value(4));
    dict.set("new", Value("nou"));
    dict.mutableDict()->remove("name");
    EXPECT_EQ(root["list"].count(), 43u);
    EXPECT_EQ(root["list"].at(2).text(), "un text mai lung de opt octeți");
    EXPECT_EQ(root["place"]["views"].intValue(), 4);
    EXPECT_TRUE(root["place"]["name"].isAbsent());
    EXPECT_EQ(root["place"].dictRef()->keys(), (std::vector<std::string>{"views", "new"}));
    root["list"].mutableList()->set(0, Value("A"));
    root["list"].mutableList()->erase(1);
  }
  ASSERT_EQ(list.count(), 42u);
  EXPECT_EQ(list.at(0).text(), "A");
  EXPECT_EQ(list.at(1).text(), "un text mai lung de opt octeți");
  EXPECT_EQ(list.last().intValue(), 39);
  EXPECT_EQ(dict["new"].text(), "nou");
}

// Values of a reply stored back into the same reply (a list copied out of it and extended, an
// element moved elsewhere in it) must not keep the reply alive from inside: once every holder
// outside lets go, the reply is freed. The holder count shows it.
TEST(ReplyValues, ValuesStoredBackIntoTheirReplyDoNotKeepItAlive) {
  Value root = parsed(R"({"images":["http://127.0.0.1/media/photos/p1.png"],"name":"Lacul Roșu de munte",
                          "member":{"images":[]}})");
  fm::ReplyArena* arena = root.arena();
  ASSERT_NE(arena, nullptr);
  const std::uint32_t alone = arena->holders();
  {
    Value extended = Value::newList();
    for (const Value& image : *root["images"].listRef()) extended.append(image);
    extended.append(Value("http://127.0.0.1/media/photos/p2.png"));
    Value nested = Value::dict({{"list", extended}, {"name", root["name"]}});
    root.set("images", extended);
    root["member"].set("copy", nested);
    root["member"]["images"].append(root["name"]);
    root.set("again", root["name"]);
  }
  EXPECT_EQ(arena->holders(), alone);
  EXPECT_EQ(root["images"].count(), 2u);
  EXPECT_EQ(root["images"].at(0).text(), "http://127.0.0.1/media/photos/p1.png");
  EXPECT_EQ(root["member"]["copy"]["list"].at(1).text(), "http://127.0.0.1/media/photos/p2.png");
  EXPECT_EQ(root["member"]["copy"]["name"].text(), "Lacul Roșu de munte");
  EXPECT_EQ(root["member"]["images"].at(0).text(), "Lacul Roșu de munte");
  EXPECT_EQ(root["again"].text(), "Lacul Roșu de munte");
}

// A reply larger than a chunk, and a text larger than a chunk, stay whole; the chunks go back to
// the pool when the last holder lets go, and the next reply takes them again.
TEST(ReplyValues, ChunksAreKeptForTheNextReplyAndLongTextsStayWhole) {
  std::string huge(3 * fm::ReplyArena::kChunkBytes, 'a');
  huge[12345] = 'b';
  std::string text = "[";
  for (int i = 0; i < 60000; ++i) text += "\"locul de pescuit " + std::to_string(i) + "\",";
  text += "\"" + huge + "\"]";

  std::size_t pooledBefore = fm::ReplyArena::pooledChunks();
  std::size_t chunks = 0;
  {
    Value root = parsed(text);
    Value kept = root;  // a second holder
    ASSERT_NE(kept.arena(), nullptr);
    chunks = kept.arena()->chunkCount();
    EXPECT_GE(chunks, 3u);
    EXPECT_EQ(kept.arena()->holders(), 2u);
    ASSERT_EQ(kept.count(), 60001u);
    EXPECT_EQ(kept.at(59999).text(), "locul de pescuit 59999");
    EXPECT_EQ(kept.at(60000).text(), huge);
    EXPECT_TRUE(kept.at(60001).isAbsent());
  }
  // Every standard chunk came back, those taken from the pool and those new (the huge text's
  // own chunk is not kept).
  std::size_t pooledAfter = fm::ReplyArena::pooledChunks();
  EXPECT_EQ(pooledAfter, std::min(std::max(pooledBefore, chunks - 1), fm::ReplyArena::kPooledChunks));
  {
    Value again = parsed(R"({"a":"b"})");
    EXPECT_EQ(fm::ReplyArena::pooledChunks(), pooledAfter - 1);
  }
  EXPECT_EQ(fm::ReplyArena::pooledChunks(), pooledAfter);
}

// The application parses a reply on one thread and lets it go on another (a serial queue's task
// runs on whichever worker is free): the chunks it let go serve the next reply whatever thread
// parses it, so replies after the first take nothing new from the system and memory stays flat.
TEST(ReplyValues, ChunksLetGoOnAnotherThreadServeTheNextReplyOnAnyThread) {
  std::string text = "[";
  for (int i = 0; i < 40000; ++i) text += "{\"name\":\"locul de pescuit numarul " + std::to_string(i) + "\"},";
  text += "null]";
  auto parseHereLetGoThere = [&text] {
    Value reply = parsed(text);
    std::size_t chunks = reply.arena() ? reply.arena()->chunkCount() : 0;
    std::thread([gone = std::move(reply)]() mutable { gone = Value(); }).join();
    return chunks;
  };
  std::size_t chunks = 0;
  // The first replies may take chunks from the system; from then on none.
  for (int i = 0; i < 2; ++i) chunks = parseHereLetGoThere();
  ASSERT_GE(chunks, 3u);
  ASSERT_LE(chunks, fm::ReplyArena::kPooledChunks);
  const std::size_t mapped = fm::ReplyArena::chunksMapped();
  for (int i = 0; i < 5; ++i) parseHereLetGoThere();
  // Parsed on yet other threads, let go here.
  for (int i = 0; i < 5; ++i) {
    Value reply;
    std::thread([&] { reply = parsed(text); }).join();
    EXPECT_EQ(reply.count(), 40001u);
  }
  EXPECT_EQ(fm::ReplyArena::chunksMapped(), mapped);
  EXPECT_GE(fm::ReplyArena::pooledChunks(), chunks);
}

// A reply parsed on one queue and dropped on another: the values stay readable until the last
// holder lets go, wherever that is, and changes made on the other queue stay with the reply.
TEST(ReplyValues, IsReleasedOnAnotherThreadIntact) {
  Value reply = parsed(R"({"locations":[{"id":"1","name":"Lacul Snagov"}]})");
  std::string seen;
  std::thread other([&seen, moved = std::move(reply)]() mutable {
    moved["locations"].append(Value("o valoare adăugată pe alt fir"));
    seen = std::string(moved["locations"].at(0)["name"].text()) + " / " +
           std::string(moved["locations"].last().text());
    moved = Value();
  });
  other.join();
  EXPECT_EQ(seen, "Lacul Snagov / o valoare adăugată pe alt fir");
}

// A string with room after its text is parsed where it lies; the result is the same as from a
// copy, and the text itself is left as it was.
TEST(ReplyValues, AStringWithRoomIsParsedInPlaceToTheSameValues) {
  std::string text = R"({"a":[1,2.5,"trei",null,true],"b":{"c":"Știucă"}})";
  std::string roomy;
  roomy.reserve(text.size() + 256);
  roomy.assign(text);
  auto inPlace = json::parse(roomy);
  auto copied = json::parse(std::string_view(text));
  ASSERT_TRUE(inPlace.ok() && copied.ok());
  EXPECT_TRUE(*inPlace == *copied);
  EXPECT_EQ(json::write(*inPlace), json::write(*copied));
  EXPECT_EQ(roomy, text);
  // A bad text with room is refused just the same.
  std::string bad = R"({"a":1} trailing)";
  bad.reserve(bad.size() + 256);
  EXPECT_FALSE(json::parse(bad).ok());
}

}  // namespace
