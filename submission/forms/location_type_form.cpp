/*
 * Describes the add-place form of each place type as sections: every type shares the five head
 * sections, followed by its own sections from tail. cellsFor walks the joined list once, writing
 * the title and placeholder of every section. It also records the section numbers of pickers and
 * check-box groups, with their codes, in parallel lists, so the n-th picker index pairs with the
 * n-th picker type. The lookups search those lists, and toValue writes them all out, numbers as
 * texts.
 */
#include "submission/forms/location_type_form.h"

#include <algorithm>

#include "platform/foundation/log.h"

namespace tk {

namespace {

// Text sections carry no code; the other two kinds use code for the PickerType or the
// CheckBoxType.
enum class Kind { Text, Picker, CheckBoxes };

struct Section {
  const char* title;
  const char* placeholder;
  Kind kind = Kind::Text;
  int code = 0;  // the PickerType or the CheckBoxType
};

Section text(const char* title, const char* placeholder) { return {title, placeholder}; }
Section picker(const char* title, const char* placeholder, int type) {
  return {title, placeholder, Kind::Picker, type};
}
Section boxes(const char* title, const char* placeholder, int type) {
  return {title, placeholder, Kind::CheckBoxes, type};
}

// Sections 0 to 4 of every type; section 0 is the map, whose texts never show.
std::vector<Section> head(int type) {
  // This order fixes the section numbers every form relies on: 1 the type picker, 2 the name, 3
  // the description, 4 the county picker; only type 7 gets the shorter description title.
  return {
      text("Dummy", "Dummy info"),
      picker("Tip locație", "Introdu tipul locației", 0),
      text("Nume locație", "Introdu numele locației"),
      text(type == 7 ? "Descriere" : "Descriere locație", "Introdu o descriere a locației"),
      picker("Județ", "Introdu județul", 1),
  };
}

const Section kLocality = text("Localitate", "Introdu localitatea");
const Section kAddress = text("Adresă", "Introdu adresa");
const Section kHours = text("Program", "Introdu programul");

// The sections from 5 on, per type. Every type but 0, 6 and 14 ends with the same three
// contact sections (spelt with hyphens, unlike type 0's).
std::vector<Section> tail(int type) {
  const std::vector<Section> contact = {
      text("Telefon", "Introdu telefonul"),
      text("Email", "Introdu email-ul"),
      text("Website", "Introdu website-ul"),
  };
  // Puts a type's own sections between the locality, first, and the three contact sections, last;
  // for example, type 3 becomes locality, address, phone, email and website as sections 5 to 9.
  auto withContact = [&](std::vector<Section> own) {
    own.insert(own.begin(), kLocality);
    own.insert(own.end(), contact.begin(), contact.end());
    return own;
  };
  switch (type) {
    // Type 0 builds its list by hand: the locality first, a Contact row, then its own contact
    // spellings.
    case 0:
      return {
          kLocality,
          boxes("Pești", "Introdu peștii", 0),
          boxes("Momeli recomandate", "Introdu momelile recomandate", 1),
          picker("Apă", "Introdu tipul de apă", 11),
          picker("Regim de pescuit", "Introdu regimul de pescuit", 12),
          text("Taxă", "Introdu tipul de taxă"),
          picker("Drum de acces", "Introdu drumul de acces", 2),
          boxes("Facilități oferite", "Introdu facilitățile oferite", 2),
          text("Contact", "Introdu contactul"),
          text("Telefon", "Introdu telefonul"),
          text("Email", "Introdu emailul"),
          text("Website", "Introdu websiteul"),
      };
    case 1:
      return withContact({kAddress, kHours, picker("Momeală vie", "Introdu tipul de momeală vie", 10)});
    case 2:
      return withContact({text("Zonă acoperită", "Introdu zona acoperită")});
    case 3:
    // Types 3 and 13 share one form.
    case 13:
      return withContact({kAddress});
    case 4:
      return withContact({
          kAddress,
          picker("Drum acces", "Introdu drumul de acces", 3),
          picker("Taxă", "Introdu tipul de taxă", 4),
          picker("Pantă", "Introdu tipul de pantă", 5),
      });
    case 5:
      return withContact({
          kAddress,
          kHours,
          picker("Parcare", "Introdu tipul de parcare", 6),
          boxes("Specialități din pește", "Introdu specialitățile din pește", 3),
          boxes("Detalii", "Introdu detaliile", 4),
      });
    case 6:
      return {
          kLocality,
          boxes("Pești", "Introdu peștii", 5),
          text("Muște recomandate", "Introdu muștele recomandate"),
          picker("Apa", "Introdu tipul de apă", 13),
          picker("Drum de acces", "Introdu drumul de acces", 3),
          text("Permis necesar", "Introdu permisul necesar"),
      };
    case 7:
      return withContact({boxes("Combustibil", "Introdu tipul de combustibil", 6)});
    case 8:
      return withContact({kAddress, text("Închiriere", "Introdu tipul de închiriere")});
    case 9: {
      // The server keeps no website for an event: a row that could not be sent is not shown.
      auto sections =
          withContact({text("Data", "Introdu data"), text("Organizator", "Introdu organizatorul")});
      // Drops the last contact section, the website, leaving the phone and the email.
      sections.pop_back();
      return sections;
    }
    case 10:
      return withContact({
          picker("Tip cazare", "Introdu tipul de cazare", 7),
          picker("Număr stele", "Introdu numărul de stele", 8),
          kAddress,
          picker("Internet", "Introdu sursa de internet", 9),
          boxes("Pentru pescari", "Pentru pescari", 7),
          boxes("Alte servicii", "Alte servicii", 8),
          boxes("Facilități", "Facilități", 9),
      });
    case 11:
      return withContact({
          text("Adresa", "Introdu adresa"),
          boxes("Ofertă", "Introdu oferta", 10),
          kHours,
      });
    case 12:
      return withContact({
          kAddress,
          picker("Restaurant cu pește proaspăt", "Există pește proaspăt?", 4),
      });
    case 14:
      // Type 14 has no contact sections and puts its check boxes before the locality, so the
      // locality is section 6.
      return {boxes("Tip braconaj", "Alege tipul de braconaj", 11), kLocality};
    default:
      // Any other type gets no sections of its own, leaving only the head.
      return {};
  }
}

// The index of the first element equal to value, or nothing.
template <class T>
std::optional<std::size_t> positionOf(const std::vector<T>& list, const T& value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it == list.end()) return std::nullopt;
  return static_cast<std::size_t>(it - list.begin());
}

}  // namespace

// Built once on the first call and returned by reference; it holds fifteen names, as many as
// tail's cases 0 to 14.
const std::vector<std::string>& locationTypeNames() {
  static const std::vector<std::string> names = {
      "Locuri de pescuit",
      "Magazine de pescuit",
      "Ghizi pentru pescari",
      "Acostare bărci",
      "Lansare bărci",
      "Restaurante",
      "Pescuit la muscă",
      "Stații de alimentare bărci",
      "Închiriere bărci",
      "Evenimente",
      "Hoteluri și pensiuni",
      "Distribuitori bărci și motoare",
      "Cherhanale / pește proaspăt",
      "Cluburi și asociații",
      "Locurile braconierilor",
  };
  return names;
}

LocationTypeForm TKAddLocationFieldType::cellsFor(int locationTypeIndex) {
  LocationTypeForm form;
  // A type that isKnown rejects logs a line and gets an empty form: no sections and nothing
  // required.
  if (!LocationTypeIndex::isKnown(locationTypeIndex)) {
    fm::log::line("No form for place type " + std::to_string(locationTypeIndex));
    return form;
  }
  std::vector<Section> sections = head(locationTypeIndex);
  const std::vector<Section> own = tail(locationTypeIndex);
  sections.insert(sections.end(), own.begin(), own.end());

  // Example, type 4: pickerIndexes becomes 1, 4, 7, 8, 9 and pickerTypes 0, 1, 3, 4, 5, with 13
  // sections in all and no check boxes.
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    const int n = static_cast<int>(i);
    form.sectionsTitles.emplace_back(s.title);
    form.placeHolders.emplace_back(s.placeholder);
    if (s.kind == Kind::Picker) {
      form.pickerIndexes.push_back(n);
      form.pickerTypes.push_back(s.code);
    } else if (s.kind == Kind::CheckBoxes) {
      form.checkBoxIndexes.push_back(n);
      form.checkBoxTypes.push_back(s.code);
    }
  }
  // The type, name and description always; the locality, which type 14 moves to section 6.
  // The county is never required, nor is anything after the locality.
  form.indexFieldsWhichAreAMust = {1, 2, 3, locationTypeIndex == 14 ? 6 : 5};
  return form;
}

// A linear search of the required list; a section number not in it, a negative one included, is
// not required.
bool LocationTypeForm::isRequired(int section) const {
  return positionOf(indexFieldsWhichAreAMust, section).has_value();
}

std::optional<int> LocationTypeForm::pickerTypeOf(int section) const {
  auto at = positionOf(pickerIndexes, section);
  // The size check guards against the two parallel lists differing in length; a section that is
  // not a picker answers nothing.
  if (!at || *at >= pickerTypes.size()) return std::nullopt;
  return pickerTypes[*at];
}

// Answers the section's place among the check-box sections (0 for the first group), not its
// CheckBoxType; checkBoxTypes at that place gives the type.
std::optional<int> LocationTypeForm::checkBoxPositionOf(int section) const {
  auto at = positionOf(checkBoxIndexes, section);
  if (!at) return std::nullopt;
  return static_cast<int>(*at);
}

fm::Value LocationTypeForm::toValue() const {
  auto texts = [](const std::vector<std::string>& list) {
    fm::Value out = fm::Value::newList();
    for (const auto& s : list) out.append(s);
    return out;
  };
  auto numbers = [](const std::vector<int>& list) {
    fm::Value out = fm::Value::newList();
    // Numbers go out as texts, so section 5 is written as "5".
    for (int n : list) out.append(std::to_string(n));
    return out;
  };
  // Each key is named after the list it holds.
  return fm::Value::dict({
      {"sectionsTitles", texts(sectionsTitles)},
      {"placeHolders", texts(placeHolders)},
      {"indexFieldsWhichAreAMust", numbers(indexFieldsWhichAreAMust)},
      {"checkBoxIndexes", numbers(checkBoxIndexes)},
      {"checkBoxTypes", numbers(checkBoxTypes)},
      {"pickerIndexes", numbers(pickerIndexes)},
      {"pickerTypes", numbers(pickerTypes)},
  });
}

}  // namespace tk
