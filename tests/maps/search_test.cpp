#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "map/markers/place_text_match.h"
#include "map/markers/tk_custom_location_search.h"
#include "platform/store/context.h"
#include "tests/maps/markers_fixture.h"

namespace markers_test {
namespace {

using tk::TKCustomLocationSearch;

std::vector<long long> idsOf(const tk::SearchResult& r) {
  std::vector<long long> ids;
  for (const auto& v : r.snapshot()) ids.push_back(v["id"].intValue());
  return ids;
}

class ListSearch : public MarkersTest {
 protected:
  void SetUp() override {
    MarkersTest::SetUp();
    places().append({place(1, "45", "25", 5, "Locuri de pescuit", {{"localitate", Value("Lacul Roșu")}}),
                     place(2, "45", "25", 5, "Restaurante", {{"name", Value("Lacul Sfânta Ana")}}),
                     place(3, "45", "25", 5, "Restaurante",
                           {{"name", Value::null()}, {"informatii_generale", Value("un lac de munte")}}),
                     place(4, "45", "25", 5, "Hoteluri si pensiuni", {{"name", Value(12)}})});
  }
};

TEST_F(ListSearch, NoTextAndNoTypeGiveThePlacesListItself) {
  auto rows = TKCustomLocationSearch::searchLocations();
  EXPECT_TRUE(rows.isList(places()));
  // Places appended later show at the next read of the same rows.
  places().append(place(5, "45", "25", 5));
  EXPECT_EQ(rows.count(), 5u);
  search("");
  EXPECT_TRUE(TKCustomLocationSearch::searchLocations().isList(places())) << "an empty text is no text";
}

TEST_F(ListSearch, TypesAndTextFilterCaseSensitivelyInNameAndGeneralInformation) {
  struct Case {
    std::vector<const char*> types;
    const char* text;
    std::vector<long long> ids;
  } cases[] = {
      {{"Restaurante"}, "", {2, 3}},
      {{"Restaurante", "Hoteluri si pensiuni"}, "", {2, 3, 4}},
      {{"Nu exista"}, "", {}},
      {{}, "Lac", {2}},  // "Lacul Roșu" is a locality: the list does not look there
      {{}, "lac", {3}},  // only where it occurs in lower case
      {{}, "LAC", {}},
      {{}, "Loc ", {1}},  // place 1's name is "Loc 1"
      {{"Restaurante"}, "lac", {3}},
      {{}, "12", {}},  // a number is not text
  };
  for (const auto& c : cases) {
    TKLocationsMutableArray::locationsType().removeAll();
    for (const char* t : c.types) TKLocationsMutableArray::locationsType().append(Value(t));
    search(c.text);
    auto rows = TKCustomLocationSearch::searchLocations();
    EXPECT_FALSE(rows.isShared()) << c.text;
    EXPECT_EQ(idsOf(rows), c.ids) << c.text << " with " << c.types.size() << " types";
  }
}

TEST_F(ListSearch, MembersFilterByNumeAndAreACopyUnlessThereIsNothing) {
  auto& members = TKLocationsMutableArray::friendsArray();
  // Empty members and no text: the list itself.
  EXPECT_TRUE(TKCustomLocationSearch::searchFriends().isList(members));
  search("an");
  EXPECT_FALSE(TKCustomLocationSearch::searchFriends().isList(members));
  EXPECT_EQ(TKCustomLocationSearch::searchFriends().count(), 0u);

  members.append({Value::dict({{"id", 1}, {"nume", "Ana Pop"}}),
                  Value::dict({{"id", 2}, {"nume", Value::null()}}),
                  Value::dict({{"id", 3}, {"nume", "Ioana"}}), Value::dict({{"id", 4}})});
  struct Case {
    const char* text;
    std::vector<long long> ids;
  } cases[] = {{"an", {3}}, {"An", {1}}, {"", {1, 2, 3, 4}}, {"x", {}}};
  for (const auto& c : cases) {
    search(c.text);
    auto rows = TKCustomLocationSearch::searchFriends();
    EXPECT_FALSE(rows.isShared()) << c.text;
    EXPECT_EQ(idsOf(rows), c.ids) << c.text;
  }
  // The rows are fixed when made: a later member does not join them.
  search("");
  auto rows = TKCustomLocationSearch::searchFriends();
  members.append(Value::dict({{"id", 5}, {"nume", "Dan"}}));
  EXPECT_EQ(rows.count(), 4u);
  members.removeAll();
}

TEST_F(ListSearch, TheSearchTextIsTheLastElementOfTheSharedList) {
  TKLocationsMutableArray::searchString().append(Value("Lac"));
  TKLocationsMutableArray::searchString().append(Value("lac"));
  EXPECT_EQ(TKCustomLocationSearch::currentSearchText(), "lac");
  EXPECT_EQ(idsOf(TKCustomLocationSearch::searchLocations()), (std::vector<long long>{3}));
}

}  // namespace
}  // namespace markers_test

namespace markers_test {
namespace {

// The places of the searches above, stored and loaded back as a launch loads them (each read
// from its row as it was read): both searches find in them what they find in the dictionaries.
class StoredPlacesSearch : public MarkersTest {
 protected:
  void SetUp() override {
    MarkersTest::SetUp();
    using fm::store::AttributeType;
    auto model = fm::store::Model::make(
        "Test", {fm::store::Entity("Place", {{"id", AttributeType::Integer, true},
                                             {"name", AttributeType::Text},
                                             {"gps_lat", AttributeType::Text},
                                             {"gps_long", AttributeType::Text},
                                             {"zoom_level", AttributeType::Integer},
                                             {"type_name", AttributeType::Text},
                                             {"pin", AttributeType::Text},
                                             {"informatii_generale", AttributeType::Text},
                                             {"localitate", AttributeType::Text},
                                             {"tipCazare", AttributeType::Integer},
                                             {"telefon", AttributeType::Text}})});
    ASSERT_TRUE(model.ok());
    dicts = {place(1, "45.01", "25.01", 5, "Locuri de pescuit", {{"localitate", Value("Lacul Roșu")}}),
             place(2, "45.02", "25.02", 5, "Restaurante", {{"name", Value("Lacul Sfânta Ana")}}),
             place(3, "45.03", "25.03", 5, "Restaurante",
                   {{"name", Value::null()}, {"informatii_generale", Value("un lac de munte")}}),
             place(4, "45.04", "25.04", 5, "Restaurante", {{"tipCazare", Value(5)}, {"telefon", Value("lac")}})};
    {
      auto coordinator = std::make_shared<fm::store::Coordinator>(model.value());
      ASSERT_TRUE(coordinator->addSQLiteStore(file()).ok());
      auto writing = fm::store::Context::create(coordinator);
      for (const Value& d : dicts) {
        auto stored = writing->insertNewObject("Place");
        for (const auto& [key, value] : d.dictRef()->items()) ASSERT_TRUE(stored->setValue(key, value).ok()) << key;
      }
      ASSERT_TRUE(writing->save().ok());
    }
    coordinator_ = std::make_shared<fm::store::Coordinator>(model.value());
    ASSERT_TRUE(coordinator_->addSQLiteStore(file()).ok());
    context_ = fm::store::Context::create(coordinator_);
    auto loaded = context_->fetchObjects(fm::store::FetchRequest::all("Place").sortedBy("id"));
    ASSERT_TRUE(loaded.ok());
    for (const auto& record : loaded.value()) stored.emplace_back(record);
    ASSERT_EQ(stored.size(), dicts.size());
  }
  void TearDown() override {
    places().removeAll();
    stored.clear();
    context_.reset();
    coordinator_.reset();
    std::filesystem::remove_all(dir_);
    MarkersTest::TearDown();
  }
  std::string file() const { return dir_ + "/places.sqlite"; }

  std::vector<Value> dicts, stored;

 private:
  std::string dir_ = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fm-search-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  std::shared_ptr<fm::store::Coordinator> coordinator_;
  std::shared_ptr<fm::store::Context> context_;
};

TEST_F(StoredPlacesSearch, BothSearchesFindInStoredPlacesWhatTheyFindInDictionaries) {
  struct Case {
    std::vector<const char*> types;
    const char* text;
  } cases[] = {{{}, "Lac"}, {{}, "lac"}, {{"Restaurante"}, "lac"}, {{"Restaurante"}, ""}, {{}, "Loc "}, {{}, "5"}};
  for (const auto& c : cases) {
    TKLocationsMutableArray::locationsType().removeAll();
    for (const char* t : c.types) TKLocationsMutableArray::locationsType().append(Value(t));
    search(c.text);
    std::vector<long long> found[2];
    for (int side = 0; side < 2; ++side) {
      places().removeAll();
      places().append(side == 0 ? dicts : stored);
      found[side] = idsOf(TKCustomLocationSearch::searchLocations());
    }
    EXPECT_EQ(found[1], found[0]) << c.text << " with " << c.types.size() << " types";
  }
  // The map's search, ignoring case, in every searchable key.
  fm::KeyReader reader = tk::searchableKeysReader();
  for (const char* text : {"lac", "ROȘU", "restaurante", "sfânta", "5", "munte"}) {
    const std::string needle = tk::lowerForSearch(text);
    for (std::size_t i = 0; i < dicts.size(); ++i)
      EXPECT_EQ(tk::placeMatchesText(stored[i], needle, reader), tk::placeMatchesText(dicts[i], needle, reader))
          << text << " in place " << i + 1;
  }
  EXPECT_TRUE(tk::placeMatchesText(stored[0], "roșu", reader));
  EXPECT_FALSE(tk::placeMatchesText(stored[3], "5", reader)) << "a number is not text";
}

}  // namespace
}  // namespace markers_test
