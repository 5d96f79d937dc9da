#pragma once

// The stored member: a record of the entity "TKFriend". Its values keep the JSON type the server
// sent (a number or a text), so the getters read them by their integer or text form.

#include <cstdint>
#include <string>

#include "platform/store/stored_object.h"

namespace tk {

class TKFriend : public fm::store::StoredObject {
 public:
  using StoredObject::StoredObject;

  // A text as it is, a number as its decimal text, anything else as "".
  static std::string textOf(const fm::Value& v) {
    return v.isString() ? std::string(v.text()) : v.isNumber() ? v.description() : std::string();
  }

  std::int64_t id() const { return valueForKey("id").intValue(); }
  std::string nume() const { return textOf(valueForKey("nume")); }
  std::string username() const { return textOf(valueForKey("username")); }
  std::string email() const { return textOf(valueForKey("email")); }
  std::string facebook_id() const { return textOf(valueForKey("facebook_id")); }
  std::string data_inregistrare() const { return textOf(valueForKey("data_inregistrare")); }
  std::string profile_image() const { return textOf(valueForKey("profile_image")); }
  std::int64_t numberofcomments() const { return valueForKey("numberofcomments").intValue(); }
  std::int64_t numberofpictures() const { return valueForKey("numberofpictures").intValue(); }
  std::int64_t numberofmovies() const { return valueForKey("numberofmovies").intValue(); }
  // Keyed archives of lists (read them with unarchiveToArray).
  fm::Value locatii() const { return valueForKey("locatii"); }
  fm::Value images() const { return valueForKey("images"); }
  fm::Value largeimages() const { return valueForKey("largeimages"); }
  fm::Value movies() const { return valueForKey("movies"); }
  fm::Value medalii() const { return valueForKey("medalii"); }
};

}  // namespace tk
