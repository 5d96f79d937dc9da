#include "core/store/tk_model.h"

#include <cstdlib>
#include <mutex>

#include "core/store/tk_friend.h"
#include "core/store/tk_location.h"
#include "platform/foundation/log.h"

namespace tk {

using fm::store::Attribute;
using fm::store::AttributeType;
using fm::store::Entity;

const std::vector<std::string>& locationTypeSpecificAttributes() {
  static const std::vector<std::string> names{
      "adancimeApa",
      "adresa",
      "alteServicii",
      "apa",
      "capturi",
      "celeMaiFrecventeTrasaturi",
      "cer",
      "combustibil",
      "contact",
      "detalii",
      "drumDeAcces",
      "eMail",
      "email",
      "facilitati",
      "facilitatiOferite",
      "greutateKg",
      "greutateTotalaCapturiKg",
      "inchiriere",
      "internet",
      "judet",
      "localitate",
      "locNadit",
      "metodaUtilizata",
      "momealaUtilizata",
      "momealaVie",
      "momeliRecomandate",
      "momentulZilei",
      "musteRecomandate",
      "nrStele",
      "oferta",
      "organizator",
      "panta",
      "parcare",
      "pentruPescari",
      "permisNecesar",
      "pescuitDinBarca",
      "peste",
      "pesti",
      "povesteaAcestuiRecord",
      "program",
      "regimDePescuit",
      "restaurantCuPesteProaspat",
      "specialitatiDinPeste",
      "taxa",
      "telefon",
      "tipBraconaj",
      "tipCazare",
      "unelteUtilizate",
      "vant",
      "web",
      "website",
      "zonaAcoperita",
  };
  return names;
}

namespace {

Entity locationEntity() {
  std::vector<Attribute> attributes{
      {"id", AttributeType::Integer, true},
      {"name", AttributeType::Text},
      {"type_name", AttributeType::Text},
      {"pin", AttributeType::Text},
      {"gps_lat", AttributeType::Text},
      {"gps_long", AttributeType::Text},
      {"zoom_level", AttributeType::Integer},
      {"views", AttributeType::Integer},
      {"informatii_generale", AttributeType::Text},
      {"movies", AttributeType::Data},
      {"images", AttributeType::Data},
      {"largeimages", AttributeType::Data},
      {"last_comments", AttributeType::Data},
  };
  for (const std::string& name : locationTypeSpecificAttributes())
    attributes.push_back({name, AttributeType::Text});
  return Entity("TKLocation", std::move(attributes),
                [](const fm::store::ObjectSeed& seed) { return std::make_shared<TKLocation>(seed); });
}

// Member and notification values keep the JSON type the server sends them in (number or text);
// their lists are keyed archives.
Entity friendEntity() {
  std::vector<Attribute> attributes{
      {"id", AttributeType::JsonScalar, true},
      {"nume", AttributeType::JsonScalar},
      {"username", AttributeType::JsonScalar},
      {"email", AttributeType::JsonScalar},
      {"facebook_id", AttributeType::JsonScalar},
      {"data_inregistrare", AttributeType::JsonScalar},
      {"profile_image", AttributeType::JsonScalar},
      {"numberofcomments", AttributeType::JsonScalar},
      {"numberofpictures", AttributeType::JsonScalar},
      {"numberofmovies", AttributeType::JsonScalar},
      {"locatii", AttributeType::Data},
      {"images", AttributeType::Data},
      {"largeimages", AttributeType::Data},
      {"movies", AttributeType::Data},
      {"medalii", AttributeType::Data},
  };
  return Entity("TKFriend", std::move(attributes),
                [](const fm::store::ObjectSeed& seed) { return std::make_shared<TKFriend>(seed); });
}

Entity notificationEntity() {
  return Entity("TKNotification", {
                                      {"id", AttributeType::JsonScalar, true},
                                      {"member_id", AttributeType::JsonScalar},
                                      {"type", AttributeType::JsonScalar},
                                      {"date", AttributeType::JsonScalar},
                                      {"value", AttributeType::JsonScalar},
                                  });
}

}  // namespace

std::shared_ptr<const fm::store::Model> TKModel() {
  static std::once_flag once;
  static std::shared_ptr<const fm::store::Model> model;
  std::call_once(once, [] {
    auto made = fm::store::Model::make("TKModel", {locationEntity(), friendEntity(), notificationEntity()});
    if (!made.ok()) {
      // Only a programming error in the declarations above can get here.
      fm::log::line("TKModel: " + made.error().description());
      std::abort();
    }
    model = made.value();
  });
  return model;
}

}  // namespace tk
