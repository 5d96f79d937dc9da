#include "map/markers/tk_location_info.h"

namespace tk {

const std::vector<std::string>& TKLocationInfo::keyNames() {
  static const std::vector<std::string> names{"name",
                                              "informatii_generale",
                                              "type_name",
                                              "peste",
                                              "pesti",
                                              "adresa",
                                              "judet",
                                              "web",
                                              "website",
                                              "eMail",
                                              "email",
                                              "facilitati",
                                              "musteRecomandate",
                                              "adancimeApa",
                                              "alteServicii",
                                              "apa",
                                              "capturi",
                                              "celeMaiFrecventeTrasaturi",
                                              "cer",
                                              "greutateKg",
                                              "detalii",
                                              "combustibil",
                                              "contact",
                                              "drumDeAcces",
                                              "facilitatiOferite",
                                              "greutateTotalaCapturiKg",
                                              "inchiriere",
                                              "internet",
                                              "locNadit",
                                              "localitate",
                                              "metodaUtilizata",
                                              "momealaUtilizata",
                                              "momealaVie",
                                              "momeliRecomandate",
                                              "momentulZilei",
                                              "oferta",
                                              "organizator",
                                              "panta",
                                              "parcare",
                                              "pentruPescari",
                                              "permisNecesar",
                                              "pescuitDinBarca",
                                              "povesteaAcestuiRecord",
                                              "program",
                                              "regimDePescuit",
                                              "restaurantCuPesteProaspat",
                                              "specialitatiDinPeste",
                                              "taxa",
                                              "tipBraconaj",
                                              "tipCazare",
                                              "unelteUtilizate",
                                              "vant",
                                              "zonaAcoperita"};
  return names;
}

fm::Value TKLocationInfo::keys() {
  fm::Value list = fm::Value::newList();
  for (const auto& k : keyNames()) list.append(fm::Value(k));
  return list;
}

}  // namespace tk
