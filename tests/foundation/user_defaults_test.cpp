#include "platform/foundation/user_defaults.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/archive.h"
#include "platform/foundation/files.h"
#include "tests/foundation/temp_home.h"

namespace {

using fm::Value;

class UserDefaults : public ::testing::Test {
 protected:
  std::string path() const { return home_.path() + "/Library/Preferences/standard.defaults"; }
  // What a restarted application would read.
  std::unique_ptr<fm::UserDefaults> reopened() const { return std::make_unique<fm::UserDefaults>(path()); }

  fishmap_test::TempHome home_;
};

TEST_F(UserDefaults, StandardLivesInThePreferencesFolderAndStartsEmptyWithoutWriting) {
  fm::UserDefaults& d = fm::UserDefaults::standard();
  EXPECT_EQ(&d, &fm::UserDefaults::standard());
  EXPECT_EQ(d.path(), path());
  EXPECT_TRUE(d.objectForKey("appStatus").isAbsent());
  EXPECT_EQ(d.integerForKey("appStatus"), 0);
  EXPECT_FALSE(d.boolForKey("isJustVisiting"));
  EXPECT_EQ(d.dictionaryRepresentation().count(), 0u);
  EXPECT_FALSE(fm::files::exists(path()));
  EXPECT_TRUE(fm::log::captured().empty());
}

TEST_F(UserDefaults, PlainValuesSurviveARestartWithTheirKinds) {
  Value record = Value::list({Value::dict({
      {"id", Value("12")},
      {"nume", Value("Ion Popescu")},
      {"profile_image", Value::null()},
      {"medalii", Value::list({})},
      {"locatii", Value::list({Value::null(), Value(3)})},
  })});
  fm::UserDefaults& d = fm::UserDefaults::standard();
  d.setInteger(101, "appStatus");
  d.setBool(true, "isJustVisiting");
  d.setObject(Value(2.5), "ratio");
  d.setObject(Value("text"), "text");
  d.setObject(Value(fm::Date{1262296800}), "notificationsLastUpdateDate");
  d.setObject(Value(fm::Bytes{0, 1, 2}), "data");
  d.setObject(record, "infoUser");
  ASSERT_TRUE(d.synchronize());

  auto again = reopened();
  EXPECT_EQ(again->integerForKey("appStatus"), 101);
  EXPECT_TRUE(again->objectForKey("appStatus").isInt());
  EXPECT_TRUE(again->objectForKey("isJustVisiting").isBool());
  EXPECT_TRUE(again->boolForKey("isJustVisiting"));
  EXPECT_TRUE(again->objectForKey("ratio").isDouble());
  EXPECT_EQ(again->doubleForKey("ratio"), 2.5);
  EXPECT_EQ(again->objectForKey("text").text(), "text");
  ASSERT_TRUE(again->objectForKey("notificationsLastUpdateDate").isDate());
  EXPECT_EQ(again->objectForKey("notificationsLastUpdateDate").date().seconds, 1262296800);
  EXPECT_EQ(again->objectForKey("data"), Value(fm::Bytes{0, 1, 2}));
  Value member = again->objectForKey("infoUser").last();
  EXPECT_EQ(member.dictRef()->keys(),
            (std::vector<std::string>{"id", "nume", "profile_image", "medalii", "locatii"}));
  EXPECT_TRUE(member["profile_image"].isNull());
  EXPECT_TRUE(member["locatii"].at(0).isNull());
  EXPECT_EQ(again->objectForKey("infoUser"), record);
}

TEST_F(UserDefaults, ValuesAreCopiedInAndOut) {
  fm::UserDefaults& d = fm::UserDefaults::standard();
  Value list = Value::list({Value("a")});
  d.setObject(list, "list");
  list.append(Value("changed after storing"));
  Value read = d.objectForKey("list");
  read.append(Value("changed after reading"));
  EXPECT_EQ(d.objectForKey("list").count(), 1u);
}

TEST_F(UserDefaults, StoringNothingRemovesTheKey) {
  fm::UserDefaults& d = fm::UserDefaults::standard();
  for (const Value& nothing : {Value(), Value::null()}) {
    d.setObject(Value(1), "k");
    d.setObject(nothing, "k");
    EXPECT_TRUE(d.objectForKey("k").isAbsent());
  }
  d.setObject(Value(1), "k");
  d.removeObjectForKey("k");
  d.removeObjectForKey("never there");
  EXPECT_TRUE(d.objectForKey("k").isAbsent());
}

TEST_F(UserDefaults, AnObjectIsStoredAsTheDictionaryOfItsKeys) {
  class Member : public fm::Object {
   public:
    Value valueForKey(std::string_view key) const override { return key == "id" ? Value(5) : Value(); }
    std::vector<std::string> keys() const override { return {"id"}; }
  };
  fm::UserDefaults& d = fm::UserDefaults::standard();
  d.setObject(Value::list({Value(std::make_shared<Member>())}), "infoUser");
  ASSERT_TRUE(d.synchronize());
  Value back = reopened()->objectForKey("infoUser");
  ASSERT_TRUE(back.last().isDict());
  EXPECT_EQ(back.last()["id"].intValue(), 5);
}

TEST_F(UserDefaults, ChangesReachTheFileOnlyWhenSynchronised) {
  fm::UserDefaults& d = fm::UserDefaults::standard();
  d.setInteger(103, "appStatus");
  EXPECT_FALSE(fm::files::exists(path()));
  ASSERT_TRUE(d.synchronize());
  d.setInteger(104, "appStatus");
  EXPECT_EQ(reopened()->integerForKey("appStatus"), 103);
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(reopened()->integerForKey("appStatus"), 104);
  // Only the store itself is in the folder: no temporary file is left behind.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(home_.path() + "/Library/Preferences"))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"standard.defaults"});
}

TEST_F(UserDefaults, ADamagedFileReadsAsEmptyIsReportedAndIsKeptAside) {
  fm::Bytes good = fm::archive::archiveList(Value::list({Value::dict({{"appStatus", Value(101)}})}));
  const std::pair<const char*, fm::Bytes> cases[] = {
      {"garbage", {'<', '?', 'x', 'm', 'l'}},
      {"cut short", fm::Bytes(good.begin(), good.end() - 1)},
      {"a list of no dictionary", fm::archive::archiveList(Value::list({Value(1)}))},
      {"empty", {}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    fm::log::clearCaptured();
    std::filesystem::remove(path() + ".damaged");
    ASSERT_TRUE(fm::files::makeDirectories(home_.path() + "/Library/Preferences").ok());
    ASSERT_TRUE(fm::files::writeAtomically(path(), bytes).ok());
    fm::UserDefaults::resetStandardForTests();
    fm::UserDefaults& d = fm::UserDefaults::standard();
    EXPECT_EQ(d.dictionaryRepresentation().count(), 0u);
    EXPECT_EQ(fm::log::captured().size(), 1u);
    EXPECT_EQ(*fm::files::read(path() + ".damaged"), bytes);
    d.setInteger(101, "appStatus");
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(reopened()->integerForKey("appStatus"), 101);
    EXPECT_EQ(*fm::files::read(path() + ".damaged"), bytes);  // still there after the save
  }
}

// Something that cannot be read at all stands where the store belongs: it is kept aside too, and
// saving works again rather than failing, or replacing it, at every change.
TEST_F(UserDefaults, AnUnreadableStoreIsKeptAsideAndSavingStillWorks) {
  ASSERT_TRUE(fm::files::makeDirectories(path()).ok());
  ASSERT_TRUE(fm::files::writeAtomically(path() + "/inside", std::string_view("kept")).ok());
  fm::log::clearCaptured();
  fm::UserDefaults& d = fm::UserDefaults::standard();
  EXPECT_EQ(d.dictionaryRepresentation().count(), 0u);
  EXPECT_EQ(fm::log::captured().size(), 1u);
  fm::Result<std::string> kept = fm::files::readText(path() + ".damaged/inside");
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(*kept, "kept");
  d.setInteger(201, "loginStatus");
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(reopened()->integerForKey("loginStatus"), 201);
}

TEST_F(UserDefaults, AFailedSaveIsReportedAndKeepsTheValuesInMemory) {
  ASSERT_TRUE(fm::files::writeAtomically(home_.file("file"), std::string_view("x")).ok());
  fm::UserDefaults d(home_.file("file/inside/standard.defaults"));  // a file stands where a folder must be
  fm::log::clearCaptured();
  d.setInteger(7, "k");
  EXPECT_FALSE(d.synchronize());
  EXPECT_EQ(d.integerForKey("k"), 7);
  EXPECT_EQ(fm::log::captured().size(), 1u);
}

TEST_F(UserDefaults, ResetForTestsFollowsTheNewHome) {
  fm::UserDefaults& first = fm::UserDefaults::standard();
  first.setInteger(1, "k");
  ASSERT_TRUE(first.synchronize());
  fishmap_test::TempHome other;  // moves the phone to another home and resets the store
  fm::UserDefaults& second = fm::UserDefaults::standard();
  EXPECT_NE(&first, &second);
  EXPECT_EQ(second.integerForKey("k"), 0);
  EXPECT_EQ(first.integerForKey("k"), 1);  // the old reference still works
}

}  // namespace
