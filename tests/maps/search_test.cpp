#include <gtest/gtest.h>

#include "map/markers/tk_custom_location_search.h"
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
