#include "platform/foundation/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using fm::Value;

// == compares numbers by value (1 == 1.0 == true); an archive must also keep each kind.
void expectSameShape(const Value& a, const Value& b, const std::string& where = "root") {
  ASSERT_EQ(a.kind(), b.kind()) << where;
  if (a.isList()) {
    ASSERT_EQ(a.count(), b.count()) << where;
    for (std::size_t i = 0; i < a.count(); ++i)
      expectSameShape(a.at(i), b.at(i), where + "/" + std::to_string(i));
  } else if (a.isDict()) {
    ASSERT_EQ(a.dictRef()->keys(), b.dictRef()->keys()) << where;
    for (const auto& key : a.dictRef()->keys()) expectSameShape(a[key], b[key], where + "/" + key);
  } else if (a.isDouble()) {
    EXPECT_EQ(std::signbit(a.doubleValue()), std::signbit(b.doubleValue())) << where;
    EXPECT_TRUE(a.doubleValue() == b.doubleValue() ||
                (std::isnan(a.doubleValue()) && std::isnan(b.doubleValue())))
        << where;
  } else {
    EXPECT_TRUE(a == b) << where << ": " << a.description() << " vs " << b.description();
  }
}

class Record : public fm::Object {
 public:
  Value valueForKey(std::string_view key) const override {
    if (key == "id") return Value(7);
    if (key == "name") return Value("Lacul Snagov");
    return {};
  }
  std::vector<std::string> keys() const override { return {"id", "name", "missing"}; }
};

TEST(Archive, KeepsEveryKindThroughARoundTrip) {
  Value list = Value::list({
      Value("știucă și crap"),
      Value(std::numeric_limits<long long>::min()),
      Value(std::numeric_limits<long long>::max()),
      Value(1.0),
      Value(-0.0),
      Value(0.1),
      Value(1e300),
      Value(std::numeric_limits<double>::quiet_NaN()),
      Value(true),
      Value(false),
      Value::null(),
      Value(fm::Date{1398891600.25}),
      Value(fm::Bytes{0, 1, 0xFF, 0}),
      Value(std::string("a\0b", 3)),
      Value::list({}),
      Value::dict({}),
      Value::dict({{"z", Value(1)},
                   {"a", Value::list({Value::null(), Value("x")})},
                   {"m", Value::dict({{"k", 2.5}})}}),
  });
  Value back = fm::archive::unarchiveList(fm::archive::archiveList(list));
  expectSameShape(list, back);
}

TEST(Archive, GivesAFreshListNotTheArchivedOne) {
  Value list = Value::list({Value("a")});
  Value back = fm::archive::unarchiveList(fm::archive::archiveList(list));
  back.append(Value("b"));
  EXPECT_EQ(list.count(), 1u);
}

// Archives live in stored places and preferences: the bytes of a given list must never change.
TEST(Archive, FormatIsStable) {
  Value list = Value::list({Value("ab"), Value(1), Value::dict({{"k", Value::null()}}), Value(true)});
  fm::Bytes expected = {'F',  'M', 'A', 1,                                // magic and version
                        0x08, 4,   0,   0, 0,                             // a list of four
                        0x05, 2,   0,   0, 0, 'a', 'b',                   // "ab"
                        0x03, 1,   0,   0, 0, 0,   0,   0, 0,             // 1
                        0x09, 1,   0,   0, 0, 1,   0,   0, 0, 'k', 0x00,  // {"k": null}
                        0x02};                                            // true
  EXPECT_EQ(fm::archive::archiveList(list), expected);
  expectSameShape(fm::archive::unarchiveList(expected), list);
}

TEST(Archive, WritesAnObjectAsTheDictionaryOfItsKeys) {
  Value list = Value::list({Value(std::make_shared<Record>())});
  Value back = fm::archive::unarchiveList(fm::archive::archiveList(list));
  ASSERT_TRUE(back.at(0).isDict());
  EXPECT_EQ(back.at(0)["id"].intValue(), 7);
  EXPECT_EQ(back.at(0)["name"].text(), "Lacul Snagov");
  EXPECT_FALSE(back.at(0).dictRef()->contains("missing"));
}

TEST(Archive, AListThatHoldsItselfIsCutOffInsteadOfRecursingForever) {
  Value list = Value::newList();
  list.append(Value("x"));
  list.append(list);
  Value back = fm::archive::unarchiveList(fm::archive::archiveList(list));
  EXPECT_EQ(back.at(0).text(), "x");
  EXPECT_TRUE(back.at(1).isList());
  list.mutableList()->clear();  // break the cycle so the list can be freed
}

TEST(Archive, DamagedDataGivesAnEmptyListAndAReason) {
  fm::Bytes valid =
      fm::archive::archiveList(Value::list({Value("abc"), Value::dict({{"k", 1}}), Value(2.5)}));
  struct Case {
    const char* what;
    fm::Bytes data;
  };
  std::vector<Case> cases = {
      {"nothing", {}},
      {"another format", {'b', 'p', 'l', 'i', 's', 't', '0', '0'}},
      {"a later version", {'F', 'M', 'A', 2, 0x08, 0, 0, 0, 0}},
      {"a root that is not a list", {'F', 'M', 'A', 1, 0x05, 1, 0, 0, 0, 'x'}},
      {"an unknown tag", {'F', 'M', 'A', 1, 0x08, 1, 0, 0, 0, 0x7F}},
      {"a count far past the end", {'F', 'M', 'A', 1, 0x08, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"a text past the end", {'F', 'M', 'A', 1, 0x08, 1, 0, 0, 0, 0x05, 9, 0, 0, 0, 'a'}},
      {"a dictionary past the end", {'F', 'M', 'A', 1, 0x08, 1, 0, 0, 0, 0x09, 0xFF, 0xFF, 0, 0}},
  };
  fm::Bytes trailing = valid;
  trailing.push_back(0);
  cases.push_back({"a byte after the list", trailing});
  fm::Bytes deep = {'F', 'M', 'A', 1};
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {0x08, 1, 0, 0, 0});
  cases.push_back({"nesting a hundred thousand deep", deep});
  for (std::size_t cut = 0; cut < valid.size(); ++cut)
    cases.push_back(
        {"cut short", fm::Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut))});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.data.size()) + " bytes)");
    fm::Result<Value> decoded = fm::archive::decodeList(c.data);
    EXPECT_FALSE(decoded.ok());
    if (!decoded.ok()) {
      EXPECT_FALSE(decoded.error().message.empty());
    }
    Value list = fm::archive::unarchiveList(c.data);
    EXPECT_TRUE(list.isList());
    EXPECT_EQ(list.count(), 0u);
  }
}

TEST(Archive, AnArchivedEmptyListIsNotDamage) {
  fm::Result<Value> decoded = fm::archive::decodeList(fm::archive::archiveList(Value::newList()));
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->count(), 0u);
}

TEST(Archive, SomethingOtherThanAListIsArchivedAsAnEmptyList) {
  for (const Value& v : {Value(), Value::null(), Value("text"), Value::dict({{"k", 1}})}) {
    fm::Result<Value> decoded = fm::archive::decodeList(fm::archive::archiveList(v));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->count(), 0u);
  }
}

}  // namespace
