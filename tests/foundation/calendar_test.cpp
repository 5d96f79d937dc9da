#include "platform/foundation/calendar.h"

#include <gtest/gtest.h>

#include "tests/foundation/temp_home.h"

namespace {

class Calendar : public ::testing::Test {
 protected:
  fishmap_test::TempHome home_;
};

TEST_F(Calendar, MidnightOfADayFollowsThePhonesTimeZone) {
  struct Case {
    const char* zone;
    int day, month, year;
    double expected;
  };
  const Case cases[] = {
      {"Europe/Bucharest", 1, 5, 2014, 1398891600},  // summer time, UTC+3
      {"Europe/Bucharest", 1, 1, 2010, 1262296800},  // winter time, UTC+2
      {"UTC", 1, 5, 2014, 1398902400},
      {"UTC", 1, 1, 2010, 1262304000},
  };
  for (const Case& c : cases) {
    fm::phone::setTimeZone(c.zone);
    EXPECT_EQ(fm::calendar::dateFrom(c.day, c.month, c.year).seconds, c.expected) << c.zone << " " << c.year;
  }
}

// Around both changes of 2014 a fixed offset would put these instants on the wrong day.
TEST_F(Calendar, DayMonthYearAcrossDaylightSavingChanges) {
  struct Case {
    const char* zone;
    double seconds;
    const char* expected;
  };
  const Case cases[] = {
      {"Europe/Bucharest", 1396128600, "29.03.2014"},  // 23:30 winter time
      {"Europe/Bucharest", 1396132200, "30.03.2014"},  // 00:30, the night summer time starts
      {"Europe/Bucharest", 1396215000, "31.03.2014"},  // 00:30 summer time
      {"Europe/Bucharest", 1414269000, "25.10.2014"},  // 23:30 summer time
      {"Europe/Bucharest", 1414272600, "26.10.2014"},  // 00:30, the night summer time ends
      {"Europe/Bucharest", 1414359000, "26.10.2014"},  // 23:30 winter time
      {"UTC", 1396215000, "30.03.2014"},
      {"UTC", 1414272600, "25.10.2014"},
      {"UTC", 0, "01.01.1970"},
  };
  for (const Case& c : cases) {
    fm::phone::setTimeZone(c.zone);
    EXPECT_EQ(fm::calendar::format(fm::Date{c.seconds}, "dd.MM.yyyy"), c.expected)
        << c.zone << " " << c.seconds;
  }
}

TEST_F(Calendar, FormatsThePatternsTheScreensUse) {
  fm::Date date{1401534300};  // 31 May 2014, 14:05 in Bucharest
  EXPECT_EQ(fm::calendar::format(date, "yyyyMMdd"), "20140531");
  EXPECT_EQ(fm::calendar::format(date, "dd.MM.yyyy"), "31.05.2014");
  fm::phone::setLocale("en_US");
  EXPECT_EQ(fm::calendar::format(date, "MMM d, h:mm a"), "May 31, 2:05 PM");
  fm::phone::setLocale("ro_RO");
  std::string romanian = fm::calendar::format(date, "MMM d, h:mm a");
  EXPECT_EQ(romanian.substr(0, 4), "mai ") << romanian;
  EXPECT_NE(romanian.find("31, 2:05"), std::string::npos) << romanian;
  fm::phone::setTimeZone("UTC");
  EXPECT_EQ(fm::calendar::format(fm::Date{1401537599}, "yyyyMMdd"), "20140531");
  EXPECT_EQ(fm::calendar::format(fm::Date{1401537600}, "yyyyMMdd"), "20140531");
  EXPECT_EQ(fm::calendar::format(fm::Date{1401580800}, "yyyyMMdd"), "20140601");
}

// The server reads "yyyyMMdd" as a Gregorian date in ASCII digits whatever the phone's language.
TEST_F(Calendar, DatesAreGregorianWithAsciiDigitsInEveryLocale) {
  for (const char* locale : {"th_TH", "ja_JP@calendar=japanese", "ar_SA"}) {
    fm::phone::setLocale(locale);
    EXPECT_EQ(fm::calendar::format(fm::Date{1401534300}, "yyyyMMdd"), "20140531") << locale;
    EXPECT_EQ(fm::calendar::dateFrom(1, 5, 2014).seconds, 1398891600) << locale;
  }
}

TEST_F(Calendar, ParsesOnlyATextThatMatchesThePatternWhole) {
  std::optional<fm::Date> parsed = fm::calendar::parse("20140501", "yyyyMMdd");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->seconds, fm::calendar::dateFrom(1, 5, 2014).seconds);
  for (const char* bad : {"", "2014-05-01", "20140501x", "20141301", "mai"}) {
    EXPECT_FALSE(fm::calendar::parse(bad, "yyyyMMdd").has_value()) << bad;
  }
}

TEST_F(Calendar, AnUnknownTimeZoneFallsBackToGmtWithAConsoleLine) {
  // A name of its own per run: each unknown name is reported once per process.
  static int run = 0;
  std::string zone = "Atlantis/Capital" + std::to_string(run++);
  fm::phone::setTimeZone(zone);
  EXPECT_EQ(fm::calendar::dateFrom(1, 1, 2010).seconds, 1262304000);
  bool reported = false;
  for (const std::string& line : fm::log::captured()) reported |= line.find(zone) != std::string::npos;
  EXPECT_TRUE(reported);
}

}  // namespace
