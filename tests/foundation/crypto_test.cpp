#include "platform/foundation/crypto.h"

#include <gtest/gtest.h>

namespace {

TEST(Crypto, Md5OfTheReferenceTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {"știucă", "a36275588398650d3537af469f268eb2"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(fm::crypto::md5Hex(text), digest) << text;
}

TEST(Crypto, Base64OfTheReferenceTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [text, encoded] : cases) {
    EXPECT_EQ(fm::crypto::base64Encode(text), encoded);
    EXPECT_EQ(fm::crypto::base64Encode(fm::Bytes(text.begin(), text.end())), encoded);
    std::optional<fm::Bytes> decoded = fm::crypto::base64Decode(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);
  }
}

TEST(Crypto, Base64KeepsEveryByteAndUsesTheStandardAlphabet) {
  fm::Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  std::string text = fm::crypto::base64Encode(all);
  EXPECT_EQ(text.size(), 344u);
  EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(fm::crypto::base64Encode(fm::Bytes{0xFB, 0xFF}), "+/8=");
  EXPECT_EQ(fm::crypto::base64Decode(text), all);
}

TEST(Crypto, TextThatIsNotBase64DecodesToNothing) {
  for (const char* bad :
       {"Zg=", "Zg", "Zg=a", "Z===", "=Zm9", "Zm9v\n", "Zm 9v", "Zm9v====", "Zm9-", "Zm9_", "Zg==Zg=="}) {
    EXPECT_FALSE(fm::crypto::base64Decode(bad).has_value()) << bad;
  }
}

}  // namespace
