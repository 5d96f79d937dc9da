// The place page's information text and the lists read from a place record.

#include <gtest/gtest.h>

#include "core/state/location_coordinate.h"
#include "map/place_detail/location_info_text.h"
#include "platform/foundation/archive.h"

namespace tk {
namespace {

TEST(LocationInfoText, StoredFieldsFollowInTheirOrderEachWithABlankLine) {
  fm::Value record = fm::Value::dict({
      {"type_name", "Lac"},
      {"gps_lat", "45.5"},
      {"gps_long", "25.25"},
      {"localitate", "Snagov"},
      {"informatii_generale", "Apă adâncă"},
      {"website", "snagov.ro"},
      {"pesti", "crap, știucă"},
      {"metodaUtilizata", ""},
  });
  EXPECT_EQ(composeLocationInfo(record),
            "Tip locație: Lac\n\n"
            "Coordonate GPS: Lat. 45.5; Long. 25.25\n\n"
            "Localitate: Snagov\n\n"
            "Apă adâncă\n\n"
            "Metoda Utilizata: \n\n"
            "Pesti: crap, știucă\n\n"
            "Website: snagov.ro\n\n");
}

TEST(LocationInfoText, LengthTestedEntriesSkipEmptyAndNullValues) {
  struct Case {
    const char* name;
    fm::Value value;
    bool shown;
  };
  const Case cases[] = {
      {"empty text", "", false},
      {"JSON null", fm::Value::null(), false},
      {"absent", fm::Value(), false},
      {"text", "Lac", true},
  };
  for (const auto& c : cases) {
    fm::Value record = fm::Value::dict({{"type_name", c.value}, {"facilitatiOferite", c.value}});
    const std::string text = composeLocationInfo(record);
    EXPECT_EQ(text.find("Tip locație") != std::string::npos, c.shown) << c.name;
    EXPECT_EQ(text.find("Facilități oferite") != std::string::npos, c.shown) << c.name;
  }
}

TEST(LocationInfoText, AnAbsentBoatFieldGivesNoLineWhateverTheMethodHolds) {
  fm::Value record = fm::Value::dict({{"metodaUtilizata", "Pescuit din barca"}});
  std::string text = composeLocationInfo(record);
  EXPECT_EQ(text.find("Pescuit din barca: "), std::string::npos) << text;
  EXPECT_NE(text.find("Metoda Utilizata: Pescuit din barca"), std::string::npos);
}

TEST(LocationInfoText, PositionLineShowsAlwaysEvenWithoutCoordinates) {
  EXPECT_EQ(composeLocationInfo(fm::Value::newDict()), "Coordonate GPS: Lat. (null); Long. (null)\n\n");
}

TEST(LocationInfoText, TheHeaderNameIsCapitalisedAndANullNameShowsNone) {
  struct Case {
    const char* what;
    fm::Value name;
    const char* shown;
  };
  const Case cases[] = {
      {"text", "lacul roșu de la bicaz", "Lacul Roșu De La Bicaz"},
      {"JSON null (a place received in this run)", fm::Value::null(), ""},
      {"absent", fm::Value(), ""},
  };
  for (const auto& c : cases) {
    fm::Value record = fm::Value::newDict();
    if (!c.name.isAbsent()) record.set("name", c.name);
    EXPECT_EQ(headerNameFor(record), c.shown) << c.what;
  }
}

TEST(LocationInfoText, MarkupTagsAreStripped) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"<b>Lac</b> mare", "Lac mare"},
      {"<p>Acces <a href=\"x\">aici</a></p>", "Acces aici"},
      {"fără etichete", "fără etichete"},
      {"<<b>i>text", "i>text"},  // the first match runs from the first "<" to the first ">"
      {"<i><b>două</b></i>", "două"},
      {"3 < 5 mai mare", "3 < 5 mai mare"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringByStrippingHTML(c.in), c.out) << c.in;
}

TEST(LocationInfoText, ListsDecodeFromArchivesAndAbsentOnesAreEmpty) {
  fm::Value photos = fm::Value::list({"http://h/1.jpg", "http://h/2.jpg"});
  fm::Value record =
      fm::Value::dict({{"images", fm::Value(fm::archive::archiveList(photos))}, {"movies", "not data"}});
  PlaceMediaLists lists = placeMediaListsFrom(record);
  ASSERT_EQ(lists.photos.count(), 2u);
  EXPECT_EQ(lists.photos.at(1).text(), "http://h/2.jpg");
  EXPECT_EQ(lists.movies.count(), 0u);
  EXPECT_EQ(lists.comments.count(), 0u);
  EXPECT_TRUE(lists.comments.isList());
}

TEST(LocationCoordinate, ReadsPositionFromTextsAndZoomAsAWholeNumber) {
  auto c = TKLocationCoordinate::fromRecord(
      fm::Value::dict({{"gps_long", "25.75"}, {"gps_lat", "45.5"}, {"zoom_level", "13.9"}}));
  EXPECT_FLOAT_EQ(c.longitude, 25.75f);
  EXPECT_FLOAT_EQ(c.latitude, 45.5f);
  EXPECT_FLOAT_EQ(c.zoom, 13.0f);
  auto back = TKLocationCoordinate::fromValue(c.toValue());
  ASSERT_TRUE(back);
  EXPECT_FLOAT_EQ(back->latitude, 45.5f);
}

}  // namespace
}  // namespace tk
