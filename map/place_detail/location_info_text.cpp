/*
 * Turns a place record into the text shown under its name, removes markup tags from text, and
 * reads the record's stored media and comment lists. composeLocationInfo writes its fixed entries
 * in a set order and then walks kFieldLines in table order. headerNameFor and placeMediaListsFrom
 * each read single keys. The tag stripper repeats one pattern removal until a pass changes
 * nothing.
 */
#include "map/place_detail/location_info_text.h"

#include <array>
#include <utility>

#include "core/unarchive/unarchiver.h"
#include "platform/foundation/text.h"

namespace tk {

namespace {

// The type-specific fields, each shown with its label whenever the record answers the key (an
// empty value still shows its label).
constexpr std::array<std::pair<const char*, const char*>, 29> kFieldLines{{
    {"metodaUtilizata", "Metoda Utilizata: "},
    {"momealaUtilizata", "Momeama Utilizata: "},
    {"momealaVie", "Momeala vie: "},
    {"momeliRecomandate", "Momemeli recomandate: "},
    {"musteRecomandate", "Muste recomandate: "},
    {"organizator", "Organizator: "},
    {"panta", "Panta: "},
    {"pentruPescari", "Pentru pescari: "},
    {"permisNecesar", "Permis necesar: "},
    {"pescuitDinBarca", "Pescuit din barca: "},
    {"peste", "Peste: "},
    {"pesti", "Pesti: "},
    {"restaurantCuPesteProaspat", "Restaurante cu peste proaspat: "},
    {"specialitatiDinPeste", "Specializati din peste: "},
    {"tipBraconaj", "Tip braconaj: "},
    {"locNadit", "Loc nadit: "},
    {"regimDePescuit", "Regim de pescuit: "},
    {"vant", "Vant: "},
    {"unelteUtilizate", "Unelte utilizate: "},
    {"zonaAcoperita", "Zona acoperita: "},
    {"oferta", "Oferta: "},
    {"program", "Program: "},
    {"parcare", "Parcare: "},
    {"internet", "Internet: "},
    {"tipCazare", "Tip cazare: "},
    {"taxa", "Taxa: "},
    {"telefon", "Telefon: "},
    {"web", "Web: "},
    {"website", "Website: "},
}};

// Written after every entry, including the last, so a non-empty result always ends in a blank
// line.
constexpr const char* kEntryEnd = "\n\n";

bool hasLength(const fm::Value& v) { return v.length() > 0; }

}  // namespace

std::string composeLocationInfo(const fm::Value& record) {
  std::string info;
  // Type, facilities, locality and general text are added only when their value has some length.
  // The GPS entry has no check, so it is written for every record.
  if (fm::Value type = record["type_name"]; hasLength(type)) info += "Tip locație: " + type.description() + kEntryEnd;
  info += "Coordonate GPS: Lat. " + record["gps_lat"].description() + "; Long. " + record["gps_long"].description() +
          kEntryEnd;
  if (fm::Value v = record["facilitatiOferite"]; hasLength(v)) info += "Facilități oferite: " + v.description() + kEntryEnd;
  if (fm::Value v = record["localitate"]; hasLength(v)) info += "Localitate: " + v.description() + kEntryEnd;
  if (fm::Value v = record["informatii_generale"]; hasLength(v)) info += v.description() + kEntryEnd;
  // The table's order is the order of the entries. Unlike the entries above, this loop tests only
  // that the key is present, so an empty value still gives its label and a blank line.
  for (const auto& [key, label] : kFieldLines) {
    fm::Value v = record[key];
    if (!v.isAbsent()) info += label + v.description() + kEntryEnd;
  }
  return info;
}

std::string headerNameFor(const fm::Value& record) {
  fm::Value name = record["name"];
  // Only a name that isNothing gives the empty string; any other value is described and then
  // capitalised.
  return name.isNothing() ? std::string() : fm::text::capitalized(name.description());
}

std::string stringByStrippingHTML(const std::string& text) {
  // One pass removes every tag the text holds; a tag whose removal joins the pieces of another
  // ("<<b>i>") is taken out on the next pass.
  std::string stripped = text;
  // Each pass copies the whole text, and the loop stops when a pass leaves it unchanged. For
  // example, "<p>Hi</p>" becomes "Hi" on the first pass, and the second pass returns it as it is.
  for (;;) {
    std::string next = fm::text::replacingMatches(stripped, "<[^>]+>", "");
    if (next == stripped) return stripped;
    stripped = std::move(next);
  }
}

PlaceMediaLists placeMediaListsFrom(const fm::Value& record) {
  // The brace order must follow PlaceMediaLists' member order (photos, large photos, movies,
  // comments), or the lists land in the wrong fields. Each key is unarchived on its own.
  return {unarchiveToArray(record["images"]), unarchiveToArray(record["largeimages"]),
          unarchiveToArray(record["movies"]), unarchiveToArray(record["last_comments"])};
}

}  // namespace tk
