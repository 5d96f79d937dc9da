// Places: the update list, comments, photos and new places.

#include <sqlite3.h>
#include <stb/stb_image.h>

#include <ctime>

#include "platform/foundation/crypto.h"
#include "platform/foundation/json.h"
#include "server/images.h"
#include "server/store.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using PlacesTest = ServerTest;

// The UTC calendar day `daysFromToday` days from now, as "yyyyMMdd".
std::string dayText(int daysFromToday = 0) {
  const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(daysFromToday) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[16];
  std::strftime(buffer, sizeof buffer, "%Y%m%d", &tm);
  return buffer;
}

std::string todayText() { return dayText(); }

Fields commentFields(const std::string& place, const std::string& member, const std::string& text) {
  return withToken({{"locationid", place}, {"userid", member}, {"comment", text}, {"source", "app"}});
}

std::string pngBase64(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  // Varied pixels, so the Base64 text holds every kind of character, "+" and "/" included.
  p.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint32_t state = 12345;
  for (auto& byte : p.rgba) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(state >> 16);
  }
  const auto png = encodePng(p);
  return fm::crypto::base64Encode(fm::Bytes(png.begin(), png.end()));
}

TEST_F(PlacesTest, UpdatesListThePlacesChangedSinceTheDate) {
  EXPECT_EQ(placesSince("19700101").size(), 3u);
  EXPECT_EQ(placesSince("20140415").size(), 3u) << "the day itself counts";
  EXPECT_EQ(placesSince("20140416").size(), 3u) << "a client whose calendar is a day ahead of UTC";
  EXPECT_EQ(placesSince("20140417").size(), 0u);

  const auto places = placesSince("20140415");
  const fm::Value place = places.at(1);
  for (const char* key :
       {"id", "name", "type_name", "pin", "gps_lat", "gps_long", "zoom", "views", "informatii_generale",
        "informatii_specifice", "images", "largeimages", "movies", "last_comments"}) {
    EXPECT_FALSE(place[key].isNothing()) << key;
  }
  EXPECT_TRUE(place["informatii_specifice"].isDict());
  // Pictures are addressed on the server itself.
  EXPECT_EQ(place["images"].at(0).text(), server_->baseUrl() + "/media/seed/loc1_0_t.png");
  EXPECT_EQ(place["largeimages"].at(0).text(), server_->baseUrl() + "/media/seed/loc1_0.png");

  for (const char* date : {"2014-04-15", "20141340", "2014041", "abc"}) {
    const HttpResult r = post("/mobileApi/locations/getAllLocations", withToken({{"date", date}}));
    EXPECT_EQ(r.status, 400) << date;
    EXPECT_FALSE(r.json["errormessage"].text().empty());
  }
}

TEST_F(PlacesTest, SeedPicturesAreServedAsImages) {
  for (const char* path : {"/media/seed/loc1_0_t.png", "/media/seed/loc1_0.png", "/media/seed/membru1.png"}) {
    SCOPED_TRACE(path);
    const HttpResult r = get(path);
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "image/png");
    int w = 0, h = 0, n = 0;
    EXPECT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(r.body.data()),
                                      static_cast<int>(r.body.size()), &w, &h, &n));
  }
}

TEST_F(PlacesTest, TheVideoServiceStandInServesStillsAndThePlayer) {
  // The thumbnail ("1.jpg") and the still a player shows ("0.jpg"), each of its own size.
  struct Size {
    const char* file;
    int width, height;
  };
  for (const Size& size : {Size{"1.jpg", 120, 90}, Size{"0.jpg", 480, 360}}) {
    SCOPED_TRACE(size.file);
    auto still = [&](const std::string& id) {
      const HttpResult r = get("/vi/" + id + "/" + size.file);
      EXPECT_EQ(r.status, 200) << id;
      EXPECT_EQ(r.contentType, "image/jpeg") << id;
      int w = 0, h = 0, n = 0;
      EXPECT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(r.body.data()),
                                        static_cast<int>(r.body.size()), &w, &h, &n));
      EXPECT_EQ(w, size.width);
      EXPECT_EQ(h, size.height);
      return r.body;
    };
    const std::string first = still("yCWKRh6p_bq");
    EXPECT_EQ(still("yCWKRh6p_bq"), first);  // the same still for the same video
    EXPECT_NE(still("TiRuCnXE-dC"), first);
  }
  for (const char* bad : {"/vi/a.b/1.jpg", "/vi/%2E%2E/1.jpg", "/vi/abc/2.jpg", "/vi//1.jpg", "/vi/a.b/0.jpg",
                          "/vi//0.jpg", "/vi/abc/00.jpg"})
    EXPECT_EQ(get(bad).status, 404) << bad;

  const HttpResult player = get("/player_api");
  ASSERT_EQ(player.status, 200);
  EXPECT_EQ(player.contentType.rfind("text/javascript", 0), 0u);
  for (const char* part : {"window.YT", "Player", "onReady", "playVideo", "onYouTubePlayerAPIReady", "/vi/"})
    EXPECT_NE(player.body.find(part), std::string::npos) << part;
  // The seed's videos are addressed on the server itself, where their stills are.
  const HttpResult places = post("/mobileApi/locations/getAllLocations", withToken({{"date", "20140101"}}));
  EXPECT_EQ(places.json["locations"].at(0)["movies"].at(0).text(), server_->baseUrl() + "/v/abcdefghijk");
}

TEST_F(PlacesTest, ACommentIsAppendedAndMovesThePlacesDate) {
  const HttpResult r =
      post("/mobileApi/comments/addComment", commentFields("2", "1", "Am prins un șalău de 4 kg!"));
  ASSERT_EQ(r.status, 200);
  ASSERT_TRUE(r.json["valid"].boolValue()) << r.body;
  ASSERT_EQ(r.json["locations"].count(), 1u);
  const fm::Value comments = r.json["locations"].at(0)["last_comments"];
  ASSERT_EQ(comments.count(), 1u);
  EXPECT_EQ(comments.at(0)["comment"].text(), "Am prins un șalău de 4 kg!");
  EXPECT_EQ(comments.at(0)["first_name"].text(), "Ion");
  EXPECT_EQ(comments.at(0)["last_name"].text(), "Popescu");

  // Asked with the client's own calendar day, which may already be tomorrow (east of UTC) or
  // still yesterday (west of it), the change is sent; two days on, it is not.
  struct Case {
    int daysFromToday;
    std::size_t count;
  };
  for (const Case& c : {Case{-1, 1}, Case{0, 1}, Case{1, 1}, Case{2, 0}}) {
    SCOPED_TRACE(dayText(c.daysFromToday));
    const auto changed = placesSince(dayText(c.daysFromToday));
    ASSERT_EQ(changed.size(), c.count);
    if (c.count) {
      EXPECT_EQ(changed.begin()->first, 2);
    }
  }
}

TEST_F(PlacesTest, TextThatLooksLikeSqlOrMarkupIsStoredAsText) {
  const char* texts[] = {
      "'); DROP TABLE places; --",     "Robert\"); DELETE FROM members WHERE 1=1; --",
      "<script>alert('x')</script>",   "<b>gras</b> &amp; %27 OR '1'='1",
      "ăîșțâ ĂÎȘȚÂ 🎣 \\n \\\" \t tab",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const HttpResult r = post("/mobileApi/comments/addComment", commentFields("3", "1", text));
    ASSERT_TRUE(r.json["valid"].boolValue()) << r.body;
    EXPECT_EQ(r.json["locations"].at(0)["last_comments"].last()["comment"].text(), text);
  }
  const auto all = placesSince("19700101");
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(all.at(3)["last_comments"].count(), std::size(texts));
  const HttpResult place = post("/index.php?/mobileApi/locations/addLocation",
                                withToken({{"userId", "1"},
                                           {"locationName", "<i>Balta</i>'; --"},
                                           {"locationDescription", "\"); DROP TABLE members; --"},
                                           {"locationGpsLat", "45.1"},
                                           {"locationGpsLong", "28.9"},
                                           {"locationTypeId", "2"},
                                           {"locationDistrictId", "2"},
                                           {"locationZoomLevel", "14"},
                                           {"locationRequireDate", "none"},
                                           {"locationStopDate", "none"},
                                           {"locationFields", R"({"9": 2, "13": "<a href='x'>tel</a>"})"}}));
  ASSERT_TRUE(place.json["valid"].boolValue()) << place.body;
  const fm::Value stored = placesSince("19700101").rbegin()->second;
  EXPECT_EQ(stored["name"].text(), "<i>Balta</i>'; --");
  EXPECT_EQ(stored["informatii_generale"].text(), "\"); DROP TABLE members; --");
  EXPECT_EQ(stored["informatii_specifice"]["Contact"].text(), "<a href='x'>tel</a>");
  EXPECT_EQ(post("/mobileApi/users/getAllUsers", withToken({{"date", "19700101"}})).json["users"].count(),
            2u);
}

TEST_F(PlacesTest, CommentRefusalsChangeNothing) {
  struct Case {
    const char* name;
    Fields fields;
  };
  const Case cases[] = {
      {"blank comment", commentFields("2", "1", "   ")},
      {"unknown place", commentFields("99", "1", "text")},
      {"unknown member", commentFields("2", "77", "text")},
      {"too long", commentFields("2", "1", std::string(2001, 'a'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult r = post("/mobileApi/comments/addComment", c.fields);
    EXPECT_FALSE(r.json["valid"].boolValue());
    EXPECT_FALSE(r.json["errormessage"].text().empty());
  }
  EXPECT_EQ(placesSince("19700101").at(2)["last_comments"].count(), 0u);
  EXPECT_EQ(placesSince(todayText()).size(), 0u);
}

TEST_F(PlacesTest, ACommentNotifiesThePlacesOwner) {
  // Place 3 belongs to member 2; member 1 comments on it.
  ASSERT_TRUE(post("/mobileApi/comments/addComment", commentFields("3", "1", "Frumos loc"))
                  .json["valid"]
                  .boolValue());
  const HttpResult r =
      post("/mobileApi/users/getUserNotifications", withToken({{"uid", "2"}, {"date", todayText()}}));
  ASSERT_EQ(r.json["notifications"].count(), 1u) << r.body;
  const fm::Value note = r.json["notifications"].at(0);
  EXPECT_EQ(note["type"].text(), "comment");
  auto value = fm::json::parse(note["value"].text());
  ASSERT_TRUE(value.ok());
  EXPECT_EQ((*value)["location_id"].intValue(), 3);
  EXPECT_EQ((*value)["location_name"].text(), "Lacul Gorgova");
  EXPECT_EQ((*value)["first_name"].text(), "Ion");
}

TEST_F(PlacesTest, APhotoIsDecodedStoredAndServed) {
  const HttpResult r = post(
      "/mobileApi/images/addImageDecode",
      withToken(
          {{"locationid", "2"}, {"userid", "1"}, {"image", pngBase64(300, 200)}, {"imagename", "test.png"}}));
  ASSERT_EQ(r.status, 200) << r.body;
  ASSERT_TRUE(r.json["valid"].boolValue());
  const fm::Value place = r.json["locations"].at(0);
  ASSERT_EQ(place["images"].count(), 1u);
  ASSERT_EQ(place["largeimages"].count(), 1u);

  auto fetch = [&](const std::string& url, int maxWidth, int maxHeight) {
    ASSERT_EQ(url.rfind(server_->baseUrl(), 0), 0u) << url;
    const HttpResult image = get(url.substr(server_->baseUrl().size()));
    ASSERT_EQ(image.status, 200);
    int w = 0, h = 0, n = 0;
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(image.body.data()),
                                      static_cast<int>(image.body.size()), &w, &h, &n));
    EXPECT_LE(w, maxWidth);
    EXPECT_LE(h, maxHeight);
    EXPECT_GT(w, 0);
  };
  fetch(std::string(place["images"].at(0).text()), 146, 116);
  fetch(std::string(place["largeimages"].at(0).text()), 300, 200);

  // The place is in the next update with its photo, and the member counts it.
  EXPECT_EQ(placesSince(todayText()).at(2)["images"].count(), 1u);
  const HttpResult members = post("/mobileApi/users/getAllUsers", withToken({{"date", todayText()}}));
  ASSERT_EQ(members.json["users"].count(), 1u);
  EXPECT_EQ(members.json["users"].at(0)["numberofpictures"].intValue(), 1);
}

TEST_F(PlacesTest, BadPhotosAreRefusedWithAReasonAndNothingIsKept) {
  const std::string png = pngBase64(20, 20);
  struct Case {
    const char* name;
    std::string image;
    int status;
  };
  const Case cases[] = {
      {"not base64", "!!!!****", 400},
      {"base64 of text", fm::crypto::base64Encode(std::string_view("nu este o imagine, doar text")), 422},
      {"truncated png",
       fm::crypto::base64Encode(
           std::string_view(reinterpret_cast<const char*>(fm::crypto::base64Decode(png)->data()), 40)),
       422},
      {"spaces where plus signs were",
       [&] {
         std::string s = pngBase64(64, 48);
         EXPECT_NE(s.find('+'), std::string::npos);
         for (char& c : s) {
           if (c == '+') c = ' ';
         }
         return s;
       }(),
       400},
      {"empty", "", 400},
      {"an image of a kind photos never come in",
       [] {
         // A 2 x 2 uncompressed TGA: the decoder would take it, but it is no photo format.
         std::string tga("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\0", 18);
         tga += std::string(12, '\x7f');
         return fm::crypto::base64Encode(std::string_view(tga));
       }(),
       422},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult r =
        post("/mobileApi/images/addImageDecode",
             withToken({{"locationid", "2"}, {"userid", "1"}, {"image", c.image}, {"imagename", "x.png"}}));
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_FALSE(r.json["valid"].boolValue());
    EXPECT_FALSE(r.json["errormessage"].text().empty());
  }
  EXPECT_EQ(placesSince("19700101").at(2)["images"].count(), 0u);
  EXPECT_EQ(get("/media/photos/p1.png").status, 404);
}

Fields placeFields(std::vector<std::pair<std::string, std::string>> overrides) {
  Fields f = {{"userId", "1"},
              {"locationName", "Balta Nouă"},
              {"locationDescription", "Apa limpede"},
              {"locationGpsLat", "45.12345"},
              {"locationGpsLong", "28.5"},
              {"locationTypeId", "2"},
              {"locationDistrictId", "2"},
              {"locationZoomLevel", "14"},
              {"locationRequireDate", "none"},
              {"locationStopDate", "none"},
              {"locationFields", R"({"9": 2, "10": "Maliuc", "11": ["Crap", "Șalău"], "13": ""})"}};
  for (auto& [key, value] : overrides) {
    for (auto& field : f) {
      if (field.first == key) field.second = value;
    }
  }
  return withToken(f);
}

TEST_F(PlacesTest, ANewPlaceIsStoredAndInTheNextUpdate) {
  const HttpResult r = post("/index.php?/mobileApi/locations/addLocation", placeFields({}));
  ASSERT_EQ(r.status, 200) << r.body;
  ASSERT_TRUE(r.json["valid"].boolValue()) << r.body;
  const auto added = placesSince(todayText());
  ASSERT_EQ(added.size(), 1u);
  const fm::Value place = added.begin()->second;
  EXPECT_EQ(place["name"].text(), "Balta Nouă");
  EXPECT_EQ(place["type_name"].text(), "Locuri de pescuit");
  EXPECT_EQ(place["pin"].text(), "pin_1");
  EXPECT_EQ(place["gps_lat"].text(), "45.12345");
  EXPECT_EQ(place["zoom"].intValue(), 14);
  EXPECT_EQ(place["informatii_generale"].text(), "Apa limpede");
  const fm::Value specific = place["informatii_specifice"];
  EXPECT_EQ(specific["Judet"].text(), "Tulcea");
  EXPECT_EQ(specific["Localitate"].text(), "Maliuc");
  EXPECT_EQ(specific["Pesti"].text(), "Crap, Șalău");
  EXPECT_TRUE(specific["Contact"].isAbsent()) << "an empty optional field adds no label";
  EXPECT_EQ(place["images"].count(), 0u);

  const HttpResult members = post("/mobileApi/users/getAllUsers", withToken({{"date", todayText()}}));
  ASSERT_EQ(members.json["users"].count(), 1u);
  EXPECT_EQ(members.json["users"].at(0)["locatii"].last().intValue(), place["id"].intValue());
}

TEST_F(PlacesTest, ANewPlaceWithoutACountyIsKeptWithoutOne) {
  // The county is not a required section: the application then has no district id to send.
  const char* countyEntries[] = {
      R"({"9": null, "10": "Maliuc"})",
      R"({"9": "", "10": "Maliuc"})",
      R"({"10": "Maliuc"})",
  };
  for (const char* fields : countyEntries) {
    SCOPED_TRACE(fields);
    const HttpResult r = post("/index.php?/mobileApi/locations/addLocation",
                              placeFields({{"locationDistrictId", ""}, {"locationFields", fields}}));
    ASSERT_TRUE(r.json["valid"].boolValue()) << r.body;
    const fm::Value specific = r.json["locations"].at(0)["informatii_specifice"];
    EXPECT_TRUE(specific["Judet"].isAbsent());
    EXPECT_EQ(specific["Localitate"].text(), "Maliuc");
  }
  EXPECT_EQ(placesSince(todayText()).size(), std::size(countyEntries));
}

TEST_F(PlacesTest, NewPlaceRefusalsAddNothing) {
  struct Case {
    const char* name;
    Fields fields;
  };
  const Case cases[] = {
      {"outside Romania", placeFields({{"locationGpsLat", "52.52"}, {"locationGpsLong", "13.40"}})},
      {"latitude not a number", placeFields({{"locationGpsLat", "45,1"}})},
      {"finder-only type", placeFields({{"locationTypeId", "24"}})},
      {"unknown district", placeFields({{"locationDistrictId", "42"}, {"locationFields", R"({"9": 42})"}})},
      {"district not a number", placeFields({{"locationDistrictId", "Tulcea"}})},
      {"county field disagrees", placeFields({{"locationFields", R"({"9": 1})"}})},
      {"field of another type", placeFields({{"locationFields", R"({"9": 2, "55": "Rame"})"}})},
      {"fields not json", placeFields({{"locationFields", "{\"9\": 2"}})},
      {"fields a list", placeFields({{"locationFields", "[1, 2]"}})},
      {"number as a field value", placeFields({{"locationFields", R"({"9": 2, "10": 5})"}})},
      {"blank name", placeFields({{"locationName", " "}})},
      {"unknown member", placeFields({{"userId", "999"}})},
      {"bad stop date", placeFields({{"locationStopDate", "mâine"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult r = post("/index.php?/mobileApi/locations/addLocation", c.fields);
    EXPECT_FALSE(r.json["valid"].boolValue()) << r.body;
    EXPECT_FALSE(r.json["errormessage"].text().empty());
  }
  EXPECT_EQ(placesSince("19700101").size(), 3u);
}

TEST(SeedPictures, PlacesWithPicturesOnAnotherOriginAreSentAgain) {
  // The application's shipped store keeps the seed's addresses; a server elsewhere corrects
  // them through the next update.
  const std::string seed = freshFolder("seed");
  writeSmallSeed(seed, "http://127.0.0.1:8080");
  Server::Options options;
  options.dataDir = freshFolder("data");
  options.seedDir = seed;
  options.apiToken = kToken;
  options.passwordIterations = 1000;
  options.log = [](const std::string&) {};
  Server server(options);
  ASSERT_TRUE(server.start().ok());
  if (server.port() == 8080) GTEST_SKIP() << "the server happens to listen where the seed says";
  httplib::Client client("127.0.0.1", server.port());
  auto since = [&](const char* path, const char* key) {
    const HttpResult r = toResult(client.Post(path, formEncode(withToken({{"date", todayText()}})),
                                              "application/x-www-form-urlencoded"));
    return r.json[key];
  };
  const fm::Value places = since("/mobileApi/locations/getAllLocations", "locations");
  ASSERT_EQ(places.count(), 1u) << "only the place with pictures";
  EXPECT_EQ(places.at(0)["id"].intValue(), 1);
  EXPECT_EQ(places.at(0)["images"].at(0).text(), server.baseUrl() + "/media/seed/loc1_0_t.png");
  EXPECT_EQ(places.at(0)["movies"].at(0).text(), server.baseUrl() + "/v/abcdefghijk");
  const fm::Value members = since("/mobileApi/users/getAllUsers", "users");
  ASSERT_EQ(members.count(), 2u);
  EXPECT_EQ(members.at(1)["profile_image"].text(), server.baseUrl() + "/media/seed/membru2.png");
  EXPECT_EQ(client.Get("/media/seed/membru2.png")->status, 200);
}

}  // namespace
}  // namespace fishmap::server::testing

namespace fishmap::server::testing {
namespace {

TEST(PublicDocumentText, LocalAddressesGetTheOriginAndUnusualShapesAreLeftToAParse) {
  const std::string base = "http://127.0.0.1:9";
  struct Case {
    const char* name;
    std::string doc;
    bool member;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"a place",
       R"({"id":1,"images":["/media/seed/a_t.png","http://x/media/b.png"],"largeimages":["/media/seed/a.png"],"movies":["/v/abc","http://www.youtube.com/v/abc"],"name":"\"images\":[\"/media/x\"]"})",
       false,
       R"({"id":1,"images":["http://127.0.0.1:9/media/seed/a_t.png","http://x/media/b.png"],"largeimages":["http://127.0.0.1:9/media/seed/a.png"],"movies":["http://127.0.0.1:9/v/abc","http://www.youtube.com/v/abc"],"name":"\"images\":[\"/media/x\"]"})"},
      {"a member with a portrait",
       R"({"id":2,"profile_image":"/media/seed/membru2.png","images":[],"largeimages":[],"movies":[],"medalii":["x"]})", true,
       R"({"id":2,"profile_image":"http://127.0.0.1:9/media/seed/membru2.png","images":[],"largeimages":[],"movies":[],"medalii":["x"]})"},
      {"a member without a portrait",
       R"({"id":2,"profile_image":"","images":[],"largeimages":[],"movies":[]})", true,
       R"({"id":2,"profile_image":"","images":[],"largeimages":[],"movies":[]})"},
      {"nested lists of the same names stay as they are",
       R"({"informatii_specifice":{"images":["/media/x"]},"images":[],"largeimages":[],"movies":[]})", false,
       R"({"informatii_specifice":{"images":["/media/x"]},"images":[],"largeimages":[],"movies":[]})"},
      {"a list missing", R"({"images":[],"largeimages":[]})", false, std::nullopt},
      {"a member's portrait missing", R"({"images":[],"largeimages":[],"movies":[]})", true, std::nullopt},
      {"a number among the addresses", R"({"images":[5],"largeimages":[],"movies":[]})", false, std::nullopt},
      {"an escaped address", R"({"images":["\/media/a.png"],"largeimages":[],"movies":[]})", false, std::nullopt},
      {"a list named twice", R"({"images":[],"images":[],"largeimages":[],"movies":[]})", false, std::nullopt},
      {"a list that is no list", R"({"images":"x","largeimages":[],"movies":[]})", false, std::nullopt},
      {"not JSON", R"({"images":[],"largeimages":[],"movies":[])", false, std::nullopt},
      {"garbage after it", R"({"images":[],"largeimages":[],"movies":[]}x)", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(publicDocumentText(c.doc, base, c.member), c.expected);
  }
}

TEST_F(ServerTest, PlacesOfAnyStoredShapeAreSentWithAddressesThatWork) {
  // Stored by hand in shapes the server never writes itself: the reply still has the three
  // lists, with local addresses made absolute.
  server_->stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dataDir_ + "/fishmap.sqlite").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "INSERT INTO places(id, owner_id, type_id, changed_day, doc) VALUES"
                         " (50, NULL, 2, 20140415, '{\"id\":50,\"name\":\"Fără filme\",\"images\":[\"\\/media\\/seed\\/loc1_0_t.png\"],"
                         "\"largeimages\":[]}')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  startServer();
  const auto places = placesSince("19700101");
  ASSERT_EQ(places.count(50), 1u);
  const fm::Value place = places.at(50);
  EXPECT_EQ(place["images"].at(0).text(), server_->baseUrl() + "/media/seed/loc1_0_t.png");
  EXPECT_TRUE(place["movies"].isList());
  EXPECT_EQ(place["movies"].count(), 0u);
  // The usual shape, made public as text, reads the same way.
  EXPECT_EQ(places.at(1)["images"].at(0).text(), server_->baseUrl() + "/media/seed/loc1_0_t.png");
}

}  // namespace
}  // namespace fishmap::server::testing
