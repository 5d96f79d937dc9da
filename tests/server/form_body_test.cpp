#include <gtest/gtest.h>

#include "server/form_body.h"

namespace fishmap::server {
namespace {

struct Accepted {
  const char* raw;
  const char* key;
  const char* value;
};

TEST(FormBody, DecodesWhatTheApplicationSends) {
  const Accepted cases[] = {
      {"comment=a%26b%3Dc%2Bd%25e", "comment", "a&b=c+d%e"},  // reserved characters survive
      {"comment=doi+pesti", "comment", "doi pesti"},          // a space travels as "+"
      {"image=iVBOR%2Bw0%2F%3D%3D", "image", "iVBOR+w0/=="},  // Base64 with "+" as %2B
      {"comment=%C8%98al%C4%83u", "comment", "Șalău"},        // UTF-8 photo bodies
      {"comment=", "comment", ""},                            // an empty value is a value
      {"a=1&comment=x", "comment", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const FormParse parsed = parseFormBody(c.raw);
    ASSERT_TRUE(parsed.body.has_value()) << parsed.error;
    EXPECT_EQ(parsed.body->get(c.key), c.value);
  }
}

TEST(FormBody, RefusesMalformedBodiesWithAReason) {
  const char* cases[] = {
      "",                    // nothing at all
      "date",                // no "="
      "date=1&&apitoken=x",  // an empty pair
      "date=1&",             // a trailing separator
      "=1",                  // no key
      "da te=1",             // a raw space
      "date=1=2",            // a raw "=" in a value
      "date=%2",             // a cut escape
      "date=%G1",            // not hexadecimal
      "date=%C3%28",         // not UTF-8
      "date=%ED%A0%80",      // an encoded surrogate
      "date=%00",            // a NUL byte
      "date=\xc8\x98",       // non-ASCII bytes must be escaped
      "date=1&date=2",       // a key twice
      "d%C3%A9=1",           // a key outside letters, digits and "_"
  };
  for (const char* raw : cases) {
    SCOPED_TRACE(raw);
    const FormParse parsed = parseFormBody(raw);
    EXPECT_FALSE(parsed.body.has_value());
    EXPECT_FALSE(parsed.error.empty());
  }
}

TEST(FormBody, Utf8CheckRejectsOverlongAndOutOfRangeSequences) {
  EXPECT_TRUE(isWellFormedUtf8("ăîșțâ 🎣"));
  EXPECT_FALSE(isWellFormedUtf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(isWellFormedUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(isWellFormedUtf8("\xE2\x82"));          // cut short
}

}  // namespace
}  // namespace fishmap::server
