#include "core/net/location_json.h"

namespace tk {

namespace {

std::string textOf(const fm::Value& v) {
  if (v.isString()) return std::string(v.text());
  if (v.isNothing()) return {};
  return v.description();
}

}  // namespace

bool TKLocationJson::setValueForKey(std::string_view key, const fm::Value& value) {
  if (key == "name")
    setName(textOf(value));
  else if (key == "gps_long")
    setGps_long(textOf(value));
  else if (key == "gps_lat")
    setGps_lat(textOf(value));
  else if (key == "type_name")
    setType_name(textOf(value));
  else if (key == "pin")
    setPin(textOf(value));
  else if (key == "informatii_specifice")
    setInformatii_specifice(value);
  else if (key == "informatii_generale")
    setInformatii_generale(value);
  else if (key == "movies")
    setMovies(value);
  else if (key == "images")
    setImages(value);
  else if (key == "last_comments")
    setLast_comments(value);
  else if (key == "largeimages")
    setLargeimages(value);
  else if (key == "identifier")
    setIdentifier(value.intValue());
  else if (key == "zoom")
    setZoom(value.intValue());
  else if (key == "views")
    setViews(value.intValue());
  else
    return false;
  return true;
}

}  // namespace tk
