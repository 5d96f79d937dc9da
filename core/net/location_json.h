#pragma once

// One place of a full places load, as a model object.

#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace tk {

class TKLocationJson {
 public:
  const std::string& name() const { return name_; }
  void setName(std::string v) { name_ = std::move(v); }
  const std::string& gps_long() const { return gps_long_; }
  void setGps_long(std::string v) { gps_long_ = std::move(v); }
  const std::string& gps_lat() const { return gps_lat_; }
  void setGps_lat(std::string v) { gps_lat_ = std::move(v); }
  const std::string& type_name() const { return type_name_; }
  void setType_name(std::string v) { type_name_ = std::move(v); }
  const std::string& pin() const { return pin_; }
  void setPin(std::string v) { pin_ = std::move(v); }

  const fm::Value& informatii_specifice() const { return informatii_specifice_; }
  void setInformatii_specifice(fm::Value v) { informatii_specifice_ = std::move(v); }
  const fm::Value& informatii_generale() const { return informatii_generale_; }
  void setInformatii_generale(fm::Value v) { informatii_generale_ = std::move(v); }
  const fm::Value& movies() const { return movies_; }
  void setMovies(fm::Value v) { movies_ = std::move(v); }
  const fm::Value& images() const { return images_; }
  void setImages(fm::Value v) { images_ = std::move(v); }
  const fm::Value& last_comments() const { return last_comments_; }
  void setLast_comments(fm::Value v) { last_comments_ = std::move(v); }
  const fm::Value& largeimages() const { return largeimages_; }
  void setLargeimages(fm::Value v) { largeimages_ = std::move(v); }

  long long identifier() const { return identifier_; }
  void setIdentifier(long long v) { identifier_ = v; }
  long long zoom() const { return zoom_; }
  void setZoom(long long v) { zoom_ = v; }
  long long views() const { return views_; }
  void setViews(long long v) { views_ = v; }

  // Sets the property named `key` from a reply value: texts take a text as it is and any other
  // value's text form (nothing for a null), integers the numeric value. Returns false when no
  // property has that name.
  bool setValueForKey(std::string_view key, const fm::Value& value);

 private:
  std::string name_, gps_long_, gps_lat_, type_name_, pin_;
  fm::Value informatii_specifice_, informatii_generale_, movies_, images_, last_comments_, largeimages_;
  long long identifier_ = 0, zoom_ = 0, views_ = 0;
};

}  // namespace tk
