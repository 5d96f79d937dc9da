#include <gtest/gtest.h>

#include "core/data/base64.h"
#include "core/text/conversions.h"
#include "core/text/md5.h"
#include "core/text/validation.h"
#include "tests/foundation/temp_home.h"

namespace {

TEST(TextUtils, Md5OfTheTextsUtf8Bytes) {
  EXPECT_EQ(tk::md5("parola"), "8287458823facb8ff918dbfabcd22ccb");
  EXPECT_EQ(tk::md5("știucă"), "a36275588398650d3537af469f268eb2");
  EXPECT_EQ(tk::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(TextUtils, EmailPatternBoundaries) {
  const std::pair<const char*, bool> cases[] = {
      {"ion@pescar.ro", true},
      {"ion.popescu+pesti_2014%x@mail.pescar-club.com", true},
      {"ION@PESCAR.INFO", true},  // a last label of four letters
      {"a@b.c.de", true},
      {"ion@pescar.r", false},        // a last label of one letter
      {"ion@pescar.romania", false},  // more than four
      {"ion@pescar.abcde", false},    // five
      {"ion.pescar.ro", false},       // no "@"
      {"ion@pescar.ro ", false},      // anything after the last label
      {"ion@pescar.ro.", false},
      {"ion@pescar.ro/x", false},
      {" ion@pescar.ro", false},
      {"ion@pescar", false},
      {"ion@.ro", false},  // an empty label
      {"@pescar.ro", false},
      {"ion@pescar.r0", false},  // a digit in the last label
      {"ion@@pescar.ro", false},
      {"ștefan@pescar.ro", false},  // letters outside ASCII
      {"", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(tk::isValidEmail(text), valid) << text;
}

TEST(TextUtils, LengthIsCountedInCharacters) {
  EXPECT_FALSE(tk::isLengthyEnough("1234567", 8));
  EXPECT_TRUE(tk::isLengthyEnough("12345678", 8));
  EXPECT_FALSE(tk::isLengthyEnough("ăîșțâăîș" + std::string(), 9));  // 16 bytes, 8 characters
  EXPECT_TRUE(tk::isLengthyEnough("ăîșțâăîș", 8));
  EXPECT_TRUE(tk::isLengthyEnough("", 0));
}

class Conversions : public ::testing::Test {
 protected:
  fishmap_test::TempHome home_;
};

TEST_F(Conversions, SecondsSince1970AsDayMonthYearAcrossDaylightSaving) {
  struct Case {
    const char* zone;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Europe/Bucharest", "1396128600", "29.03.2014"},
      {"Europe/Bucharest", "1396215000", "31.03.2014"},  // 00:30 the day after summer time began
      {"Europe/Bucharest", "1414272600", "26.10.2014"},  // 00:30 the night summer time ends
      {"Europe/Bucharest", "1414359000", "26.10.2014"},  // 23:30 winter time
      {"UTC", "1396215000", "30.03.2014"},
      {"UTC", "1414272600", "25.10.2014"},
      {"Europe/Bucharest", "  1398891600xyz", "01.05.2014"},  // read from the start, as a number
      {"Europe/Bucharest", "not a number", "01.01.1970"},
      {"Europe/Bucharest", "", "01.01.1970"},
  };
  for (const Case& c : cases) {
    fm::phone::setTimeZone(c.zone);
    EXPECT_EQ(tk::dateValueWithCustomLayout(c.text), c.expected) << c.zone << " " << c.text;
  }
}

TEST_F(Conversions, YearMonthDayTextRearranged) {
  const std::pair<const char*, const char*> cases[] = {
      {"20140531", "31.05.2014"},
      {"20100101", "01.01.2010"},
      {"201405311230", "31.05.2014"},  // only the first eight characters count
      {"2014053", "2014053"},          // too short: left as it is
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(tk::dateValueFromCrapyString(in), out) << in;
}

TEST(DataUtils, Base64LengthIsFourPerStartedGroupOfThree) {
  EXPECT_EQ(tk::base64(fm::Bytes{'f', 'o', 'o', 'b', 'a', 'r'}), "Zm9vYmFy");
  for (std::size_t n = 0; n < 10; ++n) EXPECT_EQ(tk::base64(fm::Bytes(n, 0xAB)).size(), (n + 2) / 3 * 4) << n;
}

}  // namespace
