// Field labels as attribute names, and the small text checks beside them.

#include "core/codestyle/code_style.h"
#include "core/store/tk_model.h"
#include "store_test_support.h"

namespace {

TEST(CodeStyleTest, CamelCasesFieldLabels) {
  const std::pair<const char*, const char*> cases[] = {
      {"Pescuit din barca", "pescuitDinBarca"},
      {"Greutate totala capturi (kg)", "greutateTotalaCapturiKg"},
      {"Greutate (kg)", "greutateKg"},
      {"E-mail", "eMail"},
      {"Email", "email"},
      {"S-a nadit locul", "locNadit"},
      {"s-A NADIT locul", "locNadit"},
      {"Taxa", "taxa"},
      {"Nr. stele", "nrStele"},
      {"ALTE SERVICII", "alteServicii"},
      {"movies", "movies"},
      {"last_comments", "last_comments"},
      {"Adâncime apă", "adâncimeApă"},
      {"Ţară", "ţară"},
      {"( - )", ""},
      {"", ""},
  };
  for (const auto& [label, name] : cases) EXPECT_EQ(tk::camelCasification(label), name) << label;
}

TEST(CodeStyleTest, EveryTypeSpecificAttributeIsAFixedPointOfCamelCasing) {
  for (const std::string& name : tk::locationTypeSpecificAttributes()) {
    if (name == "locNadit") continue;  // the one name that no label produces by the general rule
    EXPECT_EQ(tk::camelCasification(name), name);
  }
  EXPECT_EQ(tk::locationTypeSpecificAttributes().size(), 52u);
}

TEST(CodeStyleTest, RemovesControlAndFormatCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"Lac\tMare\n", "LacMare"},
      {"a\u200Bb\u00ADc", "abc"},
      {"\x7F\xC2\x85x", "x"},
      {"Știucă", "Știucă"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(tk::stringByRemovingControlCharacters(in), out);
  EXPECT_TRUE(tk::isEmpty(""));
  EXPECT_FALSE(tk::isEmpty(" "));
}

}  // namespace
