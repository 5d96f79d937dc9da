#pragma once

// A member of a full members load, as a model object. The full load hands the members on as
// dictionaries, so nothing fills this model; it is kept for symmetry with TKLocationJson.

#include "platform/foundation/value.h"

namespace tk {

class TKFriendsJson {
 public:
  const fm::Value& data_inregistrare() const { return data_inregistrare_; }
  void setData_inregistrare(fm::Value v) { data_inregistrare_ = std::move(v); }
  const fm::Value& email() const { return email_; }
  void setEmail(fm::Value v) { email_ = std::move(v); }
  const fm::Value& facebook_id() const { return facebook_id_; }
  void setFacebook_id(fm::Value v) { facebook_id_ = std::move(v); }
  const fm::Value& identifier() const { return identifier_; }
  void setIdentifier(fm::Value v) { identifier_ = std::move(v); }
  const fm::Value& images() const { return images_; }
  void setImages(fm::Value v) { images_ = std::move(v); }
  const fm::Value& locatii() const { return locatii_; }
  void setLocatii(fm::Value v) { locatii_ = std::move(v); }
  const fm::Value& medalii() const { return medalii_; }
  void setMedalii(fm::Value v) { medalii_ = std::move(v); }
  const fm::Value& movies() const { return movies_; }
  void setMovies(fm::Value v) { movies_ = std::move(v); }
  const fm::Value& numberofcomments() const { return numberofcomments_; }
  void setNumberofcomments(fm::Value v) { numberofcomments_ = std::move(v); }
  const fm::Value& numberofmovies() const { return numberofmovies_; }
  void setNumberofmovies(fm::Value v) { numberofmovies_ = std::move(v); }
  const fm::Value& numberofpictures() const { return numberofpictures_; }
  void setNumberofpictures(fm::Value v) { numberofpictures_ = std::move(v); }
  const fm::Value& nume() const { return nume_; }
  void setNume(fm::Value v) { nume_ = std::move(v); }
  const fm::Value& profile_image() const { return profile_image_; }
  void setProfile_image(fm::Value v) { profile_image_ = std::move(v); }
  const fm::Value& username() const { return username_; }
  void setUsername(fm::Value v) { username_ = std::move(v); }

 private:
  fm::Value data_inregistrare_, email_, facebook_id_, identifier_, images_, locatii_, medalii_, movies_,
      numberofcomments_, numberofmovies_, numberofpictures_, nume_, profile_image_, username_;
};

}  // namespace tk
