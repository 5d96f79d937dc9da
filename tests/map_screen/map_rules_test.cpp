// The map screen's rules without a screen: whole hours, the visiting reminder, the callout's
// texts and its interface resource.

#include <gtest/gtest.h>

#include "map/map_screen/map_detail_view.h"
#include "map/map_screen/map_rules.h"

namespace {

using fm::Date;
using fm::Value;

TEST(MapRules, WholeHoursAreTruncatedTowardZero) {
  struct Case {
    double seconds;
    long long hours;
  };
  const Case cases[] = {
      {0, 0},          {3599, 0},           {3600, 1},  {6 * 3600 - 60, 5}, {6 * 3600, 6},
      {6 * 3600 + 1, 6}, {-3599, 0},        {-3600, -1}, {1e9, 277777},
  };
  const Date from{1'400'000'000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(tk::wholeHoursBetween(from, Date{from.seconds + c.seconds}), c.hours);
  }
  // A date never set counts from 1970: the update is long due.
  EXPECT_GE(tk::wholeHoursBetween(Date{}, from), tk::kPlacesUpdateHours);
}

TEST(MapRules, TheVisitingReminderNamesTheWebDomain) {
  std::string message = tk::visitingReminderMessage("www.exemplu.ro");
  EXPECT_TRUE(message.starts_with("Salut! Momentan te afli în vizită."));
  EXPECT_NE(message.find("trebuie recreat contul pentru www.exemplu.ro. Daca ți-ai activat contul, apasă Login."),
            std::string::npos);
  EXPECT_TRUE(message.ends_with("Mulțumim pentru înțelegere!"));
}

TEST(MapDetailTexts, FourLinesFromAStoredOrReceivedPlace) {
  struct Case {
    const char* what;
    Value record;
    tk::MapDetailTexts expected;
  };
  const Case cases[] = {
      {"a stored place",
       Value::dict({{"name", Value("Lacul Roșu")},
                    {"localitate", Value("Lacul Roșu")},
                    {"type_name", Value("Locuri de pescuit")},
                    {"views", Value(1234LL)}}),
       {"Localitate:Lacul Roșu", "Lacul Roșu", "Tip locație:Locuri de pescuit", "Număr vizualizări:1234"}},
      {"views as text and a fraction",
       Value::dict({{"name", Value("Snagov")}, {"views", Value("87")}, {"localitate", Value("Snagov")}}),
       {"Localitate:Snagov", "Snagov", "Tip locație:", "Număr vizualizări:87"}},
      {"no locality, a null name",
       Value::dict({{"name", Value::null()}, {"type_name", Value("Restaurante")}, {"views", Value(2.9)}}),
       {"Localitate:—", "", "Tip locație:Restaurante", "Număr vizualizări:2"}},
      {"an empty locality",
       Value::dict({{"localitate", Value("")}}),
       {"Localitate:—", "", "Tip locație:", "Număr vizualizări:0"}},
      {"nothing at all", Value(), {"Localitate:—", "", "Tip locație:", "Număr vizualizări:0"}},
      // The same count as the place's row and page show.
      {"a count beyond the integer range",
       Value::dict({{"views", Value(1e300)}}),
       {"Localitate:—", "", "Tip locație:", "Număr vizualizări:2147483647"}},
      {"a negative count",
       Value::dict({{"views", Value(-4LL)}}),
       {"Localitate:—", "", "Tip locație:", "Număr vizualizări:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tk::MapDetailTexts t = tk::mapDetailTextsFor(c.record);
    EXPECT_EQ(t.placeName, c.expected.placeName);
    EXPECT_EQ(t.locationName, c.expected.locationName);
    EXPECT_EQ(t.locationType, c.expected.locationType);
    EXPECT_EQ(t.numberOfViews, c.expected.numberOfViews);
  }
}

TEST(MapDetailView, TheResourceWiresFourShrinkingLabels) {
  auto callout = tk::TKMapDetailView::loadFromInterface(nullptr);
  ASSERT_TRUE(callout);
  EXPECT_EQ(callout->frame().size, (fm::ui::Size{tk::TKMapDetailView::kWidth, tk::TKMapDetailView::kHeight}));
  const std::shared_ptr<fm::ui::Label> labels[] = {callout->placeName(), callout->locationName(),
                                                   callout->locationType(), callout->numberOfViews()};
  for (const auto& label : labels) {
    ASSERT_TRUE(label);
    EXPECT_EQ(label->superview(), callout.get());
    EXPECT_FALSE(label->adjustsFontSizeToFitWidth());
  }
  callout->setTheTextFields();
  callout->populateWithInfo(Value::dict({{"name", Value("Lacul cu un nume foarte, foarte lung de tot")},
                                         {"localitate", Value("Arefu")},
                                         {"type_name", Value("Locuri de pescuit")},
                                         {"views", Value(3311LL)}}));
  for (const auto& label : labels) {
    EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    EXPECT_EQ(label->minimumScaleFactor(), tk::TKMapDetailView::kMinimumScaleFactor);
  }
  EXPECT_EQ(callout->placeName()->text(), "Localitate:Arefu");
  EXPECT_EQ(callout->numberOfViews()->text(), "Număr vizualizări:3311");
  // Each label has a place of its own.
  for (std::size_t i = 0; i < 4; ++i)
    for (std::size_t j = i + 1; j < 4; ++j) EXPECT_FALSE(labels[i]->frame().intersects(labels[j]->frame()));
}

}  // namespace
