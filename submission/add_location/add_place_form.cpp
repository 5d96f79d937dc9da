/*
 * Holds one value per add-place section next to the type form on show, all starting as empty
 * texts. Typed text enters through fieldEnded, which only the form's own text sections accept.
 * Other values are written directly by set. showForm swaps the form and carries the name,
 * description, county and locality across.
 */
#include "submission/add_location/add_place_form.h"

#include <algorithm>
#include <array>

#include "submission/add_location/add_location_rules.h"

namespace tk {

namespace {

constexpr int kTypeSection = 1;
constexpr int kNameSection = 2;
constexpr int kDescriptionSection = 3;
constexpr const char* kLocalityTitle = "Localitate";

fm::Value emptyValues() {
  fm::Value list = fm::Value::newList();
  // Every section starts as an empty text, so textOf reads "" for anything not yet entered.
  for (int i = 0; i < add_place::kSectionCount; ++i) list.append(fm::Value(std::string()));
  return list;
}

}  // namespace

AddPlaceForm::AddPlaceForm() : values_(emptyValues()) {}

void AddPlaceForm::clear() {
  form_ = LocationTypeForm{};
  values_ = emptyValues();
}

std::string AddPlaceForm::textOf(int section) const {
  if (section < 0 || section >= add_place::kSectionCount) return std::string();
  fm::Value value = values_.at(static_cast<std::size_t>(section));
  // Coordinates, ticks and other non-text values read as empty.
  return value.isString() ? std::string(value.text()) : std::string();
}

bool AddPlaceForm::takesText(int section) const {
  // Sections 0 and 1, sections past the form's end and check-box sections refuse typed text.
  return section > kTypeSection && section < static_cast<int>(form_.sectionCount()) &&
         !form_.checkBoxPositionOf(section);
}

void AddPlaceForm::fieldEnded(int section, const std::string& text) {
  if (takesText(section)) set(section, fm::Value(text));
}

void AddPlaceForm::set(int section, fm::Value value) {
  if (section < 0 || section >= add_place::kSectionCount) return;
  values_.mutableList()->set(static_cast<std::size_t>(section), std::move(value));
}

std::optional<int> AddPlaceForm::localitySectionOf(const LocationTypeForm& form) {
  const auto& titles = form.sectionsTitles;
  // Matched by title, so the first section titled kLocalityTitle is the one used.
  auto at = std::find(titles.begin(), titles.end(), kLocalityTitle);
  if (at == titles.end()) return std::nullopt;
  return static_cast<int>(at - titles.begin());
}

void AddPlaceForm::showForm(LocationTypeForm form) {
  // Carried by meaning, not by number: the locality does not stand at the same section in
  // every form.
  struct Kept {
    std::optional<int> from, to;
  };
  std::array<Kept, 4> kept = {{
      {kNameSection, kNameSection},
      {kDescriptionSection, kDescriptionSection},
      {add_place::kCountySection, add_place::kCountySection},
      {localitySectionOf(form_), localitySectionOf(form)},
  }};
  std::array<std::string, 4> texts;
  // Texts are read while form_ is still the old form, because the bound check and the locality's
  // old position belong to it.
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (kept[i].from && *kept[i].from < static_cast<int>(form_.sectionCount()))
      texts[i] = textOf(*kept[i].from);
  form_ = std::move(form);
  for (int section = kNameSection; section < add_place::kSectionCount; ++section)
    set(section, fm::Value(std::string()));
  // Example: a locality at old section 7 and new section 9 has the text read from 7 written to 9;
  // a kept value whose new section takes no text stays empty.
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (kept[i].to && takesText(*kept[i].to)) set(*kept[i].to, fm::Value(texts[i]));
}

}  // namespace tk
