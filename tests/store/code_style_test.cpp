// Field labels as attribute names, and the small text checks beside them.

#include <set>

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

TEST(CodeStyleTest, TheFieldLabelsOfEveryPlaceTypeNameExactlyTheModelsAttributes) {
  const char* labels[] = {
      "Adancime apa",
      "Adresa",
      "Alte servicii",
      "Apa",
      "Capturi",
      "Cele mai frecvente trasaturi",
      "Cer",
      "Combustibil",
      "Contact",
      "Detalii",
      "Drum de acces",
      "E-mail",
      "Email",
      "Facilitati",
      "Facilitati oferite",
      "Greutate (kg)",
      "Greutate totala capturi (kg)",
      "Inchiriere",
      "Internet",
      "Judet",
      "Localitate",
      "Metoda utilizata",
      "Momeala utilizata",
      "Momeala vie",
      "Momeli recomandate",
      "Momentul zilei",
      "Muste recomandate",
      "Nr. stele",
      "Oferta",
      "Organizator",
      "Panta",
      "Parcare",
      "Pentru pescari",
      "Permis necesar",
      "Pescuit din barca",
      "Peste",
      "Pesti",
      "Povestea acestui record",
      "Program",
      "Regim de pescuit",
      "Restaurant cu peste proaspat",
      "S-a nadit locul",
      "Specialitati din peste",
      "Taxa",
      "Telefon",
      "Tip braconaj",
      "Tip cazare",
      "Unelte utilizate",
      "Vant",
      "Web",
      "Website",
      "Zona acoperita",
  };
  std::set<std::string> names;
  for (const char* label : labels) names.insert(tk::camelCasification(label));
  const auto& attributes = tk::locationTypeSpecificAttributes();
  EXPECT_EQ(names, std::set<std::string>(attributes.begin(), attributes.end()));
  EXPECT_EQ(attributes.size(), 52u);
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
