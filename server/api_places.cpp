// Places: the update list, comments, photos and new places.

#include <map>

#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "server/images.h"
#include "server/store.h"

namespace fishmap::server {

namespace {

constexpr std::size_t kLatestComments = 20;
constexpr std::size_t kMaxCommentLength = 2000;
constexpr std::size_t kMaxPlaceName = 200;
constexpr std::size_t kMaxDescription = 5000;
constexpr std::size_t kMaxFieldValue = 1000;
// Romania with a margin: a place outside this box is a typing or pin mistake.
constexpr double kMinLat = 43.3, kMaxLat = 48.5, kMinLong = 20.0, kMaxLong = 30.0;
// Stored photos are at most this large; thumbnails fit the strip's buttons at scale 2.
constexpr int kLargeSide = 1600;
constexpr int kThumbWidth = 146, kThumbHeight = 116;

Reply internalError() { return {500, refusal("Eroare internă a serverului.")}; }

fm::Value appended(const fm::Value& list, fm::Value item, std::size_t keepLast = 0) {
  fm::Value out = fm::Value::newList();
  std::size_t start = 0;
  const std::size_t total = list.count() + 1;
  if (keepLast && total > keepLast) start = total - keepLast;
  for (std::size_t i = start; i < list.count(); ++i) out.append(list.at(i));
  out.append(std::move(item));
  return out;
}

}  // namespace

Reply Store::places(const FormBody& form) {
  const auto day = parseDay(form.get("date"));
  if (!day) return {400, refusal("Data cererii nu are forma aaaallzz.")};
  return listReply("places", "", firstDayToSend(*day), "locations", &Store::publicPlace);
}

Reply Store::addComment(const FormBody& form) {
  const auto placeId = parseId(form.get("locationid"));
  const auto memberId = parseId(form.get("userid"));
  const std::string& text = form.get("comment");
  if (!placeId) return {400, refusal("Identificatorul locației nu este valid.")};
  if (!memberId) return {400, refusal("Identificatorul membrului nu este valid.")};
  if (isBlank(text)) return {200, refusal("Comentariul nu poate fi gol.")};
  if (characterCount(text) > kMaxCommentLength)
    return {200, refusal("Comentariul este prea lung (cel mult 2000 de caractere).")};

  std::lock_guard lock(mutex_);
  auto account = accountById(*memberId);
  if (!account || !account->confirmed) return {200, refusal("Membrul nu există sau contul nu este activat.")};
  std::int64_t owner = 0;
  auto place = loadPlace(*placeId, &owner);
  if (!place) return {200, refusal("Locația nu există.")};

  Transaction tx(db_);
  if (!tx.begun()) return internalError();
  Statement insert(db_.handle(),
                   "INSERT INTO comments(place_id, member_id, comment, created) VALUES(?, ?, ?, ?)");
  insert.bind({*placeId, *memberId, text, now()});
  if (!insert.run()) return internalError();

  fm::Value doc = *place;
  doc.set("last_comments", appended(doc["last_comments"],
                                    fm::Value::dict({{"comment", text},
                                                     {"first_name", account->firstName},
                                                     {"last_name", account->lastName}}),
                                    kLatestComments));
  fm::Value member = account->doc;
  member.set("numberofcomments", member["numberofcomments"].intValue() + 1);
  if (!savePlace(*placeId, doc) || !saveMemberDoc(*memberId, member) ||
      !addNotification(owner, "comment", *placeId, std::string(doc["name"].text()), *account) || !tx.commit()) {
    return internalError();
  }
  return {200, fm::Value::dict({{"valid", true}, {"locations", fm::Value::list({publicPlace(doc)})}})};
}

Reply Store::addPhoto(const FormBody& form) {
  const auto placeId = parseId(form.get("locationid"));
  const auto memberId = parseId(form.get("userid"));
  if (!placeId) return {400, refusal("Identificatorul locației nu este valid.")};
  if (!memberId) return {400, refusal("Identificatorul membrului nu este valid.")};
  if (form.get("imagename").size() > 255) return {400, refusal("Numele fotografiei este prea lung.")};

  // Base64 encoders may wrap lines; nothing else is tolerated.
  std::string encoded;
  encoded.reserve(form.get("image").size());
  for (char c : form.get("image")) {
    if (c != '\r' && c != '\n') encoded.push_back(c);
  }
  const auto bytes = fm::crypto::base64Decode(encoded);
  if (!bytes || bytes->empty()) return {400, refusal("Fotografia nu este codificată corect (Base64).")};
  std::string reason;
  const auto picture =
      decodePicture(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), reason, kLargeSide);
  if (!picture) return {422, refusal(reason)};
  // Re-encoded, never stored as sent: what is served is always a plain PNG of the pixels.
  const auto large = encodePng(*picture);
  const auto thumb = encodePng(fitWithin(*picture, kThumbWidth, kThumbHeight));
  if (large.empty() || thumb.empty()) return internalError();

  std::lock_guard lock(mutex_);
  auto account = accountById(*memberId);
  if (!account || !account->confirmed) return {200, refusal("Membrul nu există sau contul nu este activat.")};
  std::int64_t owner = 0;
  auto place = loadPlace(*placeId, &owner);
  if (!place) return {200, refusal("Locația nu există.")};

  Transaction tx(db_);
  if (!tx.begun()) return internalError();
  Statement insert(db_.handle(),
                   "INSERT INTO photos(place_id, member_id, large, thumb, created) VALUES(?, ?, '', '', ?)");
  insert.bind({*placeId, *memberId, now()});
  if (!insert.run()) return internalError();
  const std::int64_t photoId = db_.lastInsertId();
  const std::string largeName = "p" + std::to_string(photoId) + ".png";
  const std::string thumbName = "p" + std::to_string(photoId) + "_t.png";
  const std::string folder = options_.dataDir + "/media/photos/";
  if (!fm::files::writeAtomically(folder + largeName, large).ok() ||
      !fm::files::writeAtomically(folder + thumbName, thumb).ok()) {
    fm::files::remove(folder + largeName);
    return internalError();
  }
  const std::string largePath = "/media/photos/" + largeName;
  const std::string thumbPath = "/media/photos/" + thumbName;
  Statement update(db_.handle(), "UPDATE photos SET large = ?, thumb = ? WHERE id = ?");
  update.bind({largePath, thumbPath, photoId});

  fm::Value doc = *place;
  doc.set("images", appended(doc["images"], thumbPath));
  doc.set("largeimages", appended(doc["largeimages"], largePath));
  fm::Value member = account->doc;
  member.set("numberofpictures", member["numberofpictures"].intValue() + 1);
  member.set("images", appended(member["images"], thumbPath));
  member.set("largeimages", appended(member["largeimages"], largePath));
  if (!update.run() || !savePlace(*placeId, doc) || !saveMemberDoc(*memberId, member) ||
      !addNotification(owner, "image", *placeId, std::string(doc["name"].text()), *account) || !tx.commit()) {
    fm::files::remove(folder + largeName);
    fm::files::remove(folder + thumbName);
    return internalError();
  }
  return {200, fm::Value::dict({{"valid", true}, {"locations", fm::Value::list({publicPlace(doc)})}})};
}

Reply Store::addPlace(const FormBody& form) {
  const auto memberId = parseId(form.get("userId"));
  const auto typeId = parseId(form.get("locationTypeId"));
  // The county is optional in every form: without one the application finds no district and
  // sends an empty id. Such a place is kept, without a county.
  const bool withDistrict = !form.get("locationDistrictId").empty();
  const auto districtId = parseId(form.get("locationDistrictId"));
  const std::string& name = form.get("locationName");
  const std::string& description = form.get("locationDescription");
  const auto lat = parseDecimal(form.get("locationGpsLat"));
  const auto lon = parseDecimal(form.get("locationGpsLong"));
  const auto zoom = parseId(form.get("locationZoomLevel"));
  if (!memberId) return {400, refusal("Identificatorul membrului nu este valid.")};
  if (!typeId) return {400, refusal("Tipul de locație nu este valid.")};
  if (withDistrict && !districtId) return {400, refusal("Județul nu este valid.")};
  if (isBlank(name) || characterCount(name) > kMaxPlaceName) {
    return {200, refusal("Numele locației este obligatoriu (cel mult 200 de caractere).")};
  }
  if (isBlank(description) || characterCount(description) > kMaxDescription) {
    return {200, refusal("Descrierea locației este obligatorie (cel mult 5000 de caractere).")};
  }
  if (!lat || !lon || *lat < kMinLat || *lat > kMaxLat || *lon < kMinLong || *lon > kMaxLong) {
    return {200, refusal("Coordonatele locației nu sunt în România.")};
  }
  if (!zoom || *zoom > 21) return {400, refusal("Nivelul de zoom nu este valid.")};
  for (const char* key : {"locationRequireDate", "locationStopDate"}) {
    const std::string& value = form.get(key);
    if (value != "none" && !parseDay(value)) return {400, refusal("Data de valabilitate nu este validă.")};
  }
  auto parsedFields = fm::json::parse(form.get("locationFields"));
  if (!parsedFields.ok() || !parsedFields->isDict()) {
    return {400, refusal("Câmpurile locației nu sunt un obiect JSON.")};
  }
  const fm::Value fields = *parsedFields;

  std::lock_guard lock(mutex_);
  auto account = accountById(*memberId);
  if (!account || !account->confirmed) return {200, refusal("Membrul nu există sau contul nu este activat.")};
  std::string typeName, pin;
  {
    Statement q(db_.handle(), "SELECT name, pin FROM place_types WHERE id = ? AND addable = 1");
    q.bind({*typeId});
    if (!q.step()) return {200, refusal("Tipul de locație nu este cunoscut.")};
    typeName = q.text(0);
    pin = q.text(1);
  }
  std::string districtName;
  if (withDistrict) {
    Statement q(db_.handle(), "SELECT name FROM districts WHERE id = ?");
    q.bind({*districtId});
    if (!q.step()) return {200, refusal("Județul nu este cunoscut.")};
    districtName = q.text(0);
  }
  // The field numbers of this type, in form order, with their labels; the county field is the
  // first one and carries the district id.
  std::vector<std::pair<std::string, std::string>> typeFields;
  {
    Statement q(db_.handle(), "SELECT field_id, name FROM type_fields WHERE type_id = ? ORDER BY position");
    q.bind({*typeId});
    while (q.step()) typeFields.emplace_back(std::to_string(q.integer(0)), q.text(1));
  }
  std::map<std::string, std::string> labelOf(typeFields.begin(), typeFields.end());
  const std::string countyField = typeFields.empty() ? std::string() : typeFields.front().first;

  fm::Value specific = fm::Value::newDict();
  if (withDistrict) specific.set("Judet", districtName);
  for (const auto& [numberKey, value] : fields.dictRef()->items()) {
    const std::string number = numberKey.str();
    const auto label = labelOf.find(number);
    if (label == labelOf.end())
      return {200, refusal("Câmpul " + number + " nu aparține acestui tip de locație.")};
    if (number == countyField) {
      // Without a district the county entry has nothing to name (null, empty or absent).
      if (withDistrict && value.intValue() != *districtId)
        return {200, refusal("Județul din formular nu se potrivește.")};
      continue;
    }
    std::string text;
    if (value.isString()) {
      text = value.text();
    } else if (value.isList()) {
      for (std::size_t i = 0; i < value.count(); ++i) {
        if (!value.at(i).isString()) return {200, refusal("Câmpul " + number + " are o valoare invalidă.")};
        if (!text.empty()) text += ", ";
        text += value.at(i).text();
      }
    } else {
      return {200, refusal("Câmpul " + number + " are o valoare invalidă.")};
    }
    if (characterCount(text) > kMaxFieldValue) return {200, refusal("Câmpul " + number + " este prea lung.")};
    if (!isBlank(text)) specific.set(label->second, text);
  }

  Transaction tx(db_);
  if (!tx.begun()) return internalError();
  Statement insert(db_.handle(),
                   "INSERT INTO places(owner_id, type_id, changed_day, doc) VALUES(?, ?, ?, '{}')");
  insert.bind({*memberId, *typeId, static_cast<std::int64_t>(today())});
  if (!insert.run()) return internalError();
  const std::int64_t placeId = db_.lastInsertId();
  const fm::Value doc = fm::Value::dict({
      {"id", placeId},
      {"name", name},
      {"type_name", typeName},
      {"pin", pin},
      {"gps_lat", form.get("locationGpsLat")},
      {"gps_long", form.get("locationGpsLong")},
      {"zoom", *zoom},
      {"views", 0},
      {"informatii_generale", description},
      {"informatii_specifice", specific},
      {"images", fm::Value::newList()},
      {"largeimages", fm::Value::newList()},
      {"movies", fm::Value::newList()},
      {"last_comments", fm::Value::newList()},
  });
  fm::Value member = account->doc;
  member.set("locatii", appended(member["locatii"], placeId));
  if (!savePlace(placeId, doc) || !saveMemberDoc(*memberId, member) || !tx.commit()) return internalError();
  log("Locație nouă " + std::to_string(placeId) + " adăugată de membrul " + std::to_string(*memberId) + ".");
  return {200, fm::Value::dict({{"valid", true}, {"locations", fm::Value::list({publicPlace(doc)})}})};
}

}  // namespace fishmap::server
