#pragma once

// What the member entered in the add-place form: one value per section number 0-17, for the
// form of the type now shown. A typed or picked value enters in one place, when editing of its
// field ends (however it ends); the request builder and the form's rows read it from here.
//
// Section 0 holds the pin's coordinates once a finish passes its check, the type row the name of
// the type whose form is shown, a check-box section the ticked titles of its group; every other
// section the text of its field. Sections the form lacks stay empty texts.

#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "submission/forms/location_type_form.h"

namespace tk {

class AddPlaceForm {
 public:
  AddPlaceForm();

  // An empty form of no type (what a new step one starts with).
  void clear();

  const LocationTypeForm& form() const { return form_; }
  // The values, as the request builder takes them (sectionsInfos).
  const fm::Value& values() const { return values_; }
  // The text of a section; empty for a section that holds no text.
  std::string textOf(int section) const;

  // Editing of a section's field ended with `text`. Only a field the form shows takes it: the
  // map, the type row (its value comes with its form) and the check-box groups do not.
  void fieldEnded(int section, const std::string& text);
  // What is not typed: the type's name, the pin's coordinates, a group's ticks.
  void set(int section, fm::Value value);

  // The form of another type replaces the one shown. What both forms ask for (the name, the
  // description, the county and the locality) keeps its value, wherever the new form puts it;
  // every other section from the name on starts empty. The type row is left as it was.
  void showForm(LocationTypeForm form);

  // Where a form asks for the locality (nothing when it does not).
  static std::optional<int> localitySectionOf(const LocationTypeForm& form);

 private:
  bool takesText(int section) const;

  LocationTypeForm form_;
  fm::Value values_;
};

}  // namespace tk
