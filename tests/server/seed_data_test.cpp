// The shipped seed: the same files make the server's database and the application's
// prepopulated store, so their shape is checked here against what the application reads.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "server/store.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

// Reads one seed file from FISHMAP_SEED_DIR and parses it as JSON. A failed read or parse is
// recorded as a non-fatal failure naming the file, and a default Value is returned, so the
// caller's own count checks then report the missing data.
fm::Value readSeed(const std::string& name) {
  auto text = fm::files::readText(std::string(FISHMAP_SEED_DIR) + "/" + name);
  EXPECT_TRUE(text.ok()) << name;
  if (!text.ok()) return {};
  auto value = fm::json::parse(*text);
  EXPECT_TRUE(value.ok()) << name;
  return value.ok() ? *value : fm::Value();
}

// Finder type name -> pin.
const std::map<std::string, std::string> kTypes = {
    {"Locuri de pescuit", "pin_1"},
    {"Magazine de pescuit", "pin_17"},
    {"Ghizi pentru pescari", "pin_7"},
    {"Acostare barci", "pin_10"},
    {"Lansare barci", "pin_22"},
    {"Restaurante", "pin_18"},
    {"Pescuit la musca", "pin_3"},
    {"Salvati Dunarea si Delta", "pin_25"},
    {"Statii de alimentare barci", "pin_12"},
    {"Inchiriere barci", "pin_13"},
    {"Evenimente", "pin_16"},
    {"Hoteluri si pensiuni", "pin_21"},
    {"Distribuitori barci si motoare", "pin_11"},
    {"Cherhanale / Peste proaspat", "pin_19"},
    {"Recorduri personale", "pin_20"},
    {"Cluburi si asociatii", "pin_4"},
    {"Partide pescuit", "pin_23"},
    {"Locurile braconierilor", "pin_24"},
};

// Labels whose attribute names the application's store has.
const std::set<std::string> kLabels = {"Adancime apa",
                                       "Adresa",
                                       "Alte servicii",
                                       "Apa",
                                       "Capturi",
                                       "Cele mai frecvente trasaturi",
                                       "Cer",
                                       "Combustibil",
                                       "Contact",
                                       "Detalii",
                                       "Drum de acces",
                                       "E-mail",
                                       "Email",
                                       "Facilitati",
                                       "Facilitati oferite",
                                       "Greutate (kg)",
                                       "Greutate totala capturi (kg)",
                                       "Inchiriere",
                                       "Internet",
                                       "Judet",
                                       "Localitate",
                                       "S-a nadit locul",
                                       "Metoda utilizata",
                                       "Momeala utilizata",
                                       "Momeala vie",
                                       "Momeli recomandate",
                                       "Momentul zilei",
                                       "Muste recomandate",
                                       "Nr. stele",
                                       "Oferta",
                                       "Organizator",
                                       "Panta",
                                       "Parcare",
                                       "Pentru pescari",
                                       "Permis necesar",
                                       "Pescuit din barca",
                                       "Peste",
                                       "Pesti",
                                       "Povestea acestui record",
                                       "Program",
                                       "Regim de pescuit",
                                       "Restaurant cu peste proaspat",
                                       "Specialitati din peste",
                                       "Taxa",
                                       "Telefon",
                                       "Tip braconaj",
                                       "Tip cazare",
                                       "Unelte utilizate",
                                       "Vant",
                                       "Web",
                                       "Website",
                                       "Zona acoperita"};

TEST(SeedData, PlacesCoverTheCountryAndEveryType) {
  const fm::Value places = readSeed("places.json")["locations"];
  // ASSERT rather than EXPECT: with no places, every loop below would run zero times and check
  // nothing.
  ASSERT_GE(places.count(), 200u);
  std::set<std::string> types;
  std::set<long long> ids;
  std::set<long long> zooms;
  // Set once any comment contains the letter "ș". This shows the seed keeps Romanian letters as
  // UTF-8 instead of stripping them. It is checked only after the loop.
  bool diacritics = false;
  // Each place must have exactly these keys, no more and no fewer, because the comparison below is
  // between whole sets.
  const std::set<std::string> keys = {"id",
                                      "name",
                                      "type_name",
                                      "pin",
                                      "gps_lat",
                                      "gps_long",
                                      "zoom",
                                      "views",
                                      "informatii_generale",
                                      "informatii_specifice",
                                      "images",
                                      "largeimages",
                                      "movies",
                                      "last_comments"};
  for (std::size_t i = 0; i < places.count(); ++i) {
    const fm::Value p = places.at(i);
    // Every failure in this iteration is reported with the place's name.
    SCOPED_TRACE(p["name"].text());
    const auto itemKeys = p.dictRef()->keys();
    EXPECT_EQ(std::set<std::string>(itemKeys.begin(), itemKeys.end()), keys);
    // insert().second is false when the id is already in the set, so a second place with the same
    // id fails here.
    EXPECT_TRUE(ids.insert(p["id"].intValue()).second) << "ids are unique";
    types.insert(std::string(p["type_name"].text()));
    // Fatal, because kTypes.at() on the next line would throw for a type name that is not in the
    // table.
    ASSERT_TRUE(kTypes.count(std::string(p["type_name"].text())));
    EXPECT_EQ(p["pin"].text(), kTypes.at(std::string(p["type_name"].text())));
    // Both coordinates are strings in the seed and must parse as decimals. The bounds below form a
    // box that every place must fall inside. For example, latitude 45.17 and longitude 29.38 pass.
    const auto lat = parseDecimal(p["gps_lat"].text());
    const auto lon = parseDecimal(p["gps_long"].text());
    ASSERT_TRUE(lat && lon);
    EXPECT_TRUE(*lat > 43.6 && *lat < 48.3 && *lon > 20.2 && *lon < 29.8);
    // Collected so that, after the loop, each of the ten zoom levels from 5 to 14 is required at
    // least once.
    zooms.insert(p["zoom"].intValue());
    EXPECT_GE(p["zoom"].intValue(), 5);
    EXPECT_LE(p["zoom"].intValue(), 14);
    EXPECT_FALSE(p["informatii_generale"].text().empty());
    const fm::Value specific = p["informatii_specifice"];
    ASSERT_TRUE(specific.isDict());
    // At least two specific labels per place. Each label must be one the store knows, and each
    // value must be a non-empty string.
    EXPECT_GE(specific.count(), 2u);
    for (const auto& [label, value] : specific.dictRef()->items()) {
      EXPECT_TRUE(kLabels.count(label.str())) << label;
      EXPECT_TRUE(value.isString() && !value.text().empty()) << label;
    }
    // Thumbnails and large pictures pair by index, so the two lists must have the same length.
    EXPECT_EQ(p["images"].count(), p["largeimages"].count());
    for (std::size_t k = 0; k < p["images"].count(); ++k) {
      // rfind(prefix, 0) == 0 is a starts-with test: it looks for the prefix only at position 0.
      EXPECT_EQ(p["images"].at(k).text().rfind("http://", 0), 0u);
    }
    for (std::size_t k = 0; k < p["movies"].count(); ++k) {
      const std::string link(p["movies"].at(k).text());
      // On the seed's server, whose stand-in of the video service serves their stills.
      EXPECT_EQ(link.rfind("http://127.0.0.1:8080/v/", 0), 0u) << link;
      // The link must be exactly the prefix followed by 11 characters, no more and no fewer.
      EXPECT_EQ(link.size(), std::string("http://127.0.0.1:8080/v/").size() + 11);
    }
    for (std::size_t k = 0; k < p["last_comments"].count(); ++k) {
      const fm::Value c = p["last_comments"].at(k);
      EXPECT_FALSE(c["comment"].text().empty());
      EXPECT_FALSE(c["first_name"].text().empty());
      EXPECT_FALSE(c["last_name"].text().empty());
      // find() compares raw bytes, so it matches the multi-byte UTF-8 sequence of "ș" inside the
      // comment text.
      diacritics = diacritics || c["comment"].text().find("ș") != std::string::npos;
    }
  }
  // The assert above already keeps every seen type inside kTypes, so equal sizes mean every kTypes
  // entry occurs at least once.
  EXPECT_EQ(types.size(), kTypes.size());
  for (long long z = 5; z <= 14; ++z) EXPECT_TRUE(zooms.count(z)) << "zoom " << z;
  EXPECT_TRUE(diacritics);
}

TEST(SeedData, MembersAndTheirPlacesAgree) {
  std::set<long long> placeIds;
  const fm::Value places = readSeed("places.json")["locations"];
  // Place ids are gathered first so each member's "locatii" entries can be checked against real
  // places.
  for (std::size_t i = 0; i < places.count(); ++i) placeIds.insert(places.at(i)["id"].intValue());
  const fm::Value users = readSeed("members.json")["users"];
  ASSERT_EQ(users.count(), 30u);
  std::size_t withMedals = 0;
  for (std::size_t i = 0; i < users.count(); ++i) {
    const fm::Value u = users.at(i);
    for (const char* key :
         {"id", "nume", "username", "data_inregistrare", "profile_image", "numberofcomments",
          "numberofpictures", "numberofmovies", "locatii", "images", "largeimages", "movies", "medalii"}) {
      // The key only has to be present. An empty list or zero still passes.
      EXPECT_FALSE(u[key].isNothing()) << key;
    }
    // The stored picture count must match the length of the member's "images" list.
    EXPECT_EQ(u["numberofpictures"].intValue(), static_cast<long long>(u["images"].count()));
    for (std::size_t k = 0; k < u["locatii"].count(); ++k)
      EXPECT_TRUE(placeIds.count(u["locatii"].at(k).intValue()));
    if (u["medalii"].count() > 0) ++withMedals;
  }
  // More than 10 of the 30 members must have at least one medal.
  EXPECT_GT(withMedals, 10u);
  const fm::Value accounts = readSeed("accounts.json")["accounts"];
  ASSERT_EQ(accounts.count(), 30u);
  for (std::size_t i = 0; i < accounts.count(); ++i) {
    const fm::Value a = accounts.at(i);
    EXPECT_TRUE(looksLikeEmail(a["email"].text()));
    // Only accounts with method "app" store a password hash. Accounts of other methods are not
    // checked here.
    if (a["method"].text() == "app") {
      EXPECT_EQ(a["password"].text().rfind("pbkdf2-sha256$", 0), 0u);
    }
  }
}

TEST(SeedData, NotificationsOfEveryKindForSeveralMembers) {
  const fm::Value notes = readSeed("notifications.json")["notifications"];
  std::set<std::string> kinds;
  std::set<long long> members;
  for (std::size_t i = 0; i < notes.count(); ++i) {
    const fm::Value n = notes.at(i);
    kinds.insert(std::string(n["type"].text()));
    members.insert(n["member_id"].intValue());
    EXPECT_TRUE(parseDay(n["date"].text()).has_value());
    // A notification's "value" is a JSON document stored as a string, so it is parsed a second
    // time. The ASSERT stops before dereferencing a failed parse.
    auto value = fm::json::parse(n["value"].text());
    ASSERT_TRUE(value.ok());
    EXPECT_GT((*value)["location_id"].intValue(), 0);
    EXPECT_FALSE((*value)["first_name"].text().empty());
  }
  // The exact set of kinds, no more and no fewer. Both "location" and "locatie" must occur.
  EXPECT_EQ(kinds, (std::set<std::string>{"comment", "like", "location", "locatie", "image", "video"}));
  // The notifications must be spread over at least three distinct members.
  EXPECT_GE(members.size(), 3u);
}

TEST(SeedData, DistrictsAreTheCountiesAndBucharest) {
  const fm::Value districts = readSeed("districts.json")["locationsDistricts"];
  // Counting entries alone would allow duplicates. The id and name sets below also require all 42
  // to be distinct.
  ASSERT_EQ(districts.count(), 42u);
  std::set<long long> ids;
  std::set<std::string> names;
  for (std::size_t i = 0; i < districts.count(); ++i) {
    ids.insert(districts.at(i)["id"].intValue());
    names.insert(std::string(districts.at(i)["name"].text()));
  }
  EXPECT_EQ(ids.size(), 42u);
  EXPECT_EQ(names.size(), 42u);
  // Names are compared as UTF-8, so these spellings must match the seed byte for byte, diacritics
  // included.
  for (const char* name : {"București", "Tulcea", "Caraș-Severin", "Bistrița-Năsăud", "Vâlcea"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
}

TEST(SeedData, EveryFieldTheFormsSendIsKnownAndEveryListHasOptions) {
  // Field definitions are grouped by type id, keeping file order. The "county first" check below
  // relies on that order.
  std::map<long long, std::vector<fm::Value>> fieldsOf;
  const fm::Value fields = readSeed("type_fields.json")["locationsTypeFields"];
  for (std::size_t i = 0; i < fields.count(); ++i)
    fieldsOf[fields.at(i)["type_id"].intValue()].push_back(fields.at(i));
  // Linear search of one type's definitions for a field id. fieldsOf[type] inserts an empty list
  // for an unknown type, so has() then returns false.
  auto has = [&](long long type, long long number) {
    for (const auto& f : fieldsOf[type]) {
      if (f["id"].intValue() == number) return true;
    }
    return false;
  };
  // The field numbers each type's add-place form sends, the county first.
  const std::map<long long, std::vector<long long>> sent = {
      {2, {9, 10, 11, 183, 37, 38, 8, 31, 12, 13, 14, 157, 69}},
      {3, {16, 39, 40, 41, 55, 47, 43, 42}},
      {4, {19, 35, 44, 132, 92, 159}},
      {5, {21, 22, 158, 45, 24, 23}},
      {8, {53, 52, 161, 54, 48, 49, 50, 160, 51}},
      {9, {57, 58, 59, 60, 65, 64, 107, 63, 62, 61}},
      {10, {67, 68, 71, 184, 150, 72, 162}},
      {12, {82, 83, 84, 87, 86, 85}},
      {13, {90, 91, 163, 97, 95, 96, 94}},
      {14, {99, 100, 106, 105, 104, 103}},
      {17, {113, 114, 110, 112, 115, 130, 118, 129, 116, 156, 164, 165}},
      {18, {120, 121, 122, 131, 123, 126, 125, 124}},
      {19, {127, 128, 133, 136, 134, 166, 135}},
      {21, {151, 167, 152, 155, 154, 153}},
      {23, {151, 152, 167}},
  };
  // Guards the table itself against a type being dropped from it by accident.
  ASSERT_EQ(sent.size(), 15u);
  for (const auto& [type, numbers] : sent) {
    SCOPED_TRACE("type " + std::to_string(type));
    for (long long n : numbers) EXPECT_TRUE(has(type, n)) << n;
    // The first definition of the type in file order must be the first number the form sends.
    EXPECT_EQ(fieldsOf[type].front()["id"].intValue(), numbers.front()) << "the county field comes first";
  }
  // Pickers and check boxes: the last definition among the numbers a list reads has options.
  const std::vector<std::pair<long long, std::vector<long long>>> lists = {
      {2, {9}},    {2, {11}},       {2, {183}},  {2, {12}},   {2, {37}},   {2, {38}},      {2, {31}},
      {3, {16}},   {3, {55}},       {4, {19}},   {5, {21}},   {8, {53}},   {8, {54, 162}}, {8, {48, 136}},
      {8, {49}},   {9, {57}},       {9, {65}},   {9, {64}},   {9, {107}},  {10, {67}},     {10, {71}},
      {10, {150}}, {10, {54, 162}}, {12, {82}},  {12, {84}},  {13, {90}},  {14, {99}},     {17, {113}},
      {17, {112}}, {17, {130}},     {17, {118}}, {17, {129}}, {17, {116}}, {18, {120}},    {18, {131}},
      {19, {127}}, {19, {48, 136}}, {21, {151}}, {23, {151}}, {23, {182}},
  };
  // options ends up holding the options text of the last matching definition in file order. For
  // type 8 with {54, 162}, whichever of fields 54 and 162 comes later in the file decides.
  for (const auto& [type, numbers] : lists) {
    SCOPED_TRACE("type " + std::to_string(type) + " field " + std::to_string(numbers.front()));
    std::string options;
    for (const auto& f : fieldsOf[type]) {
      for (long long n : numbers) {
        if (f["id"].intValue() == n) options = f["options"].text();
      }
    }
    EXPECT_FALSE(options.empty());
    // A title list such as "Alba,Tulcea" passes. "Alba, Tulcea" would leave a leading space on the
    // second title and fails.
    EXPECT_EQ(options.find(", "), std::string::npos) << "titles are split at bare commas";
  }
}

TEST(SeedData, TheServerStartsFromItAndServesItsPictures) {
  Server::Options options;
  // A new, empty data folder, so the server builds its state from the shipped seed rather than
  // from earlier data.
  options.dataDir = freshFolder("data");
  options.seedDir = FISHMAP_SEED_DIR;
  options.apiToken = kToken;
  options.passwordIterations = 1000;
  // Server log lines are discarded.
  options.log = [](const std::string&) {};
  Server server(options);
  ASSERT_TRUE(server.start().ok());
  httplib::Client client("127.0.0.1", server.port());
  // The date field asks for places since that day. This reply must carry the whole seed, hence at
  // least 200 places.
  const HttpResult places = toResult(client.Post("/mobileApi/locations/getAllLocations",
                                                 formEncode(withToken({{"date", "19700101"}})),
                                                 "application/x-www-form-urlencoded"));
  ASSERT_GE(places.json["locations"].count(), 200u);
  const HttpResult members =
      toResult(client.Post("/mobileApi/users/getAllUsers", formEncode(withToken({{"date", "19700101"}})),
                           "application/x-www-form-urlencoded"));
  ASSERT_EQ(members.json["users"].count(), 30u);
  // A sample of the pictures: thumbnails, large photos and a portrait.
  std::vector<std::string> urls;
  const fm::Value list = places.json["locations"];
  // Samples indexes 0, 37, 74 and so on, taking a thumbnail and its large picture from each place
  // that has pictures. It stops once six URLs are collected; the portrait added next makes seven
  // at most.
  for (std::size_t i = 0; i < list.count() && urls.size() < 6; i += 37) {
    if (list.at(i)["images"].count()) {
      urls.push_back(std::string(list.at(i)["images"].at(0).text()));
      urls.push_back(std::string(list.at(i)["largeimages"].at(0).text()));
    }
  }
  urls.push_back(std::string(members.json["users"].at(0)["profile_image"].text()));
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    // The served picture links must start with this server's base URL, so the remainder is the
    // path requested below.
    ASSERT_EQ(url.rfind(server.baseUrl(), 0), 0u);
    auto r = client.Get(url.substr(server.baseUrl().size()).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    // Each sampled picture must be served with status 200 as a PNG.
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
  }
  server.stop();
}

}  // namespace
}  // namespace fishmap::server::testing
