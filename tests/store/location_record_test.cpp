// One element of a places reply as the place dictionary that the store takes.

#include "core/store/location_record.h"
#include "core/unarchive/unarchiver.h"
#include "store_test_support.h"

namespace {

using fm::Value;

TEST(LocationRecordTest, HasExactlyTheFourteenKeys) {
  Value item = Value::dict({
      {"id", Value(7)},
      {"name", Value("Lac")},
      {"type_name", Value("Balti")},
      {"pin", Value("pin_2")},
      {"gps_lat", Value("44.1")},
      {"gps_long", Value("26.2")},
      {"zoom", Value(8)},
      {"views", Value(3)},
      {"informatii_generale", Value("Despre")},
      {"informatii_specifice", Value::dict({{"Judet", Value("Ilfov")}})},
      {"images", Value::list({})},
      {"largeimages", Value::list({})},
      {"movies", Value::list({})},
      {"last_comments", Value::list({})},
      {"extra", Value("not copied")},
  });
  Value record = tk::locationRecordFromReplyItem(item);
  std::vector<std::string> keys = record.dictRef()->keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"gps_lat", "gps_long", "id", "images", "informatii_generale",
                                            "informatii_specifice", "largeimages", "last_comments", "movies",
                                            "name", "pin", "type_name", "views", "zoom_level"}));
  EXPECT_EQ(record["zoom_level"], Value(8));
  EXPECT_EQ(record["informatii_specifice"].dictRef(), item["informatii_specifice"].dictRef());
}

TEST(LocationRecordTest, AbsentKeysAreLeftOutButListsAndIntegersAreAlwaysThere) {
  Value record = tk::locationRecordFromReplyItem(
      Value::dict({{"id", Value(5)}, {"name", Value("Lac")}, {"pin", Value::null()}}));
  EXPECT_EQ(record["name"], Value("Lac"));
  EXPECT_TRUE(record["pin"].isNull());  // a null is passed on, to clear the stored value
  EXPECT_TRUE(record["gps_lat"].isAbsent());
  EXPECT_TRUE(record["informatii_specifice"].isAbsent());
  EXPECT_EQ(record.count(), 9u);
  for (const char* key : {"views", "zoom_level"}) EXPECT_EQ(record[key], Value(0)) << key;
  for (const char* key : {"movies", "images", "largeimages", "last_comments"}) {
    ASSERT_TRUE(record[key].isData()) << key;
    EXPECT_EQ(tk::unarchiveToArray(record[key]), Value::newList()) << key;
  }
}

TEST(LocationRecordTest, IntegersAreReadTheWayTheServerMaySendThem) {
  const std::pair<Value, long long> cases[] = {
      {Value(12), 12},   {Value("12"), 12}, {Value("12abc"), 12}, {Value(" 7"), 7}, {Value(3.9), 3},
      {Value("-4"), -4}, {Value("abc"), 0}, {Value::null(), 0},   {Value(""), 0},   {Value(), 0},
  };
  for (const auto& [in, out] : cases) {
    Value record = tk::locationRecordFromReplyItem(Value::dict({{"id", Value(1)}, {"views", in}, {"zoom", in}}));
    for (const char* key : {"views", "zoom_level"}) {
      EXPECT_TRUE(record[key].isInt()) << key << " of " << in.description();
      EXPECT_EQ(record[key].intValue(), out) << key << " of " << in.description();
    }
  }
}

// Places are matched by id, so an id read loosely would name another place and overwrite it: only
// a JSON integer, or a text that is wholly an integer, is an id.
TEST(LocationRecordTest, TheIdIsAnExactIntegerAndAPlaceWithoutOneIsSkipped) {
  fm::log::setEcho(false);
  const std::pair<Value, long long> usable[] = {
      {Value(12), 12}, {Value("12"), 12}, {Value("-4"), -4}, {Value("500013"), 500013}, {Value(4294967297LL), 4294967297LL}};
  for (const auto& [in, out] : usable) {
    Value record = tk::locationRecordFromReplyItem(Value::dict({{"id", in}, {"name", Value("Lac")}}));
    EXPECT_TRUE(record["id"].isInt()) << in.description();
    EXPECT_EQ(record["id"].intValue(), out) << in.description();
    EXPECT_EQ(tk::exactId(in), out) << in.description();
  }
  const Value skipped[] = {Value(1.5),      Value(3.9),         Value(2.0),
                           Value("1.5"),    Value("12abc"),     Value("500013; DROP TABLE TKLocation"),
                           Value(" 7"),     Value("7 "),        Value("+7"),
                           Value("0x1f"),   Value("99999999999999999999"),
                           Value("abc"),    Value::null(),      Value(""),
                           Value(),         Value(0),           Value("0"),
                           Value(0.4),      Value(true),        Value::list({Value(3)}),
                           Value::dict({{"id", Value(3)}})};
  for (const Value& in : skipped) {
    fm::log::clearCaptured();
    EXPECT_TRUE(tk::locationRecordFromReplyItem(Value::dict({{"id", in}, {"name", Value("Lac")}})).isAbsent())
        << in.description();
    const auto lines = fm::log::captured();
    ASSERT_EQ(lines.size(), 1u) << in.description();
    EXPECT_EQ(lines[0].rfind("Skipped a place without a usable \"id\"", 0), 0u) << lines[0];
  }
}

TEST(LocationRecordTest, ListsBecomeArchivesThatReadBackAlike) {
  Value comments = Value::list({Value::dict({{"comment", Value("Bun")}, {"first_name", Value("Ana")}})});
  Value record = tk::locationRecordFromReplyItem(Value::dict(
      {{"id", Value(1)}, {"last_comments", comments}, {"images", Value::list({Value("a.png"), Value("b.png")})}}));
  EXPECT_EQ(tk::unarchiveToArray(record["last_comments"]), comments);
  EXPECT_EQ(tk::unarchiveToArray(record["images"]), Value::list({Value("a.png"), Value("b.png")}));
}

TEST(LocationRecordTest, AnElementThatIsNotADictionaryGivesNothing) {
  fm::log::setEcho(false);
  for (const Value& bad : {Value("loc"), Value(3), Value::null(), Value::list({})})
    EXPECT_TRUE(tk::locationRecordFromReplyItem(bad).isAbsent()) << bad.description();
}

}  // namespace
