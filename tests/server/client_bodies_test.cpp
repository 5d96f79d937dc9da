// The server against the application's own request client: every request type built by
// TKCommunicator (ASCII-folded form bodies, the photo's UTF-8 body with its Base64 line breaks,
// the add-place fields as pretty JSON) and sent by the application's HTTP client, over the
// shipped seed. What comes back must also fit the application's store model.

#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/codestyle/code_style.h"
#include "core/net/communicator.h"
#include "core/net/request_type.h"
#include "core/state/zpt_manager.h"
#include "core/store/tk_model.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"
#include "platform/net/http_client.h"
#include "server/images.h"
#include "server/server.h"

namespace fishmap::server {
namespace {

constexpr const char* kToken = "client!Bodies1234";
constexpr const char* kSocialPassword = "pescarii";
constexpr const char* kSeedEmail = "ion.popescu@example.com";
constexpr const char* kSeedPassword = "undita2014";

struct Answer {
  int status = 0;  // 0: no reply arrived
  fm::Value json;  // absent when the reply is not JSON
};

class ClientBodiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/fishmap-client-bodies-XXXXXX";
    root_ = ::mkdtemp(pattern);
    const std::string bundle = root_ + "/bundle";
    std::filesystem::create_directories(root_ + "/home");
    std::filesystem::create_directories(bundle);
    std::filesystem::create_directories(root_ + "/data");
    const std::string settings =
        std::string(R"({"serverHost": "127.0.0.1:9", "apiToken": ")") + kToken +
        R"(", "mapServiceKey": "k", "socialAccountPassword": ")" + kSocialPassword +
        R"(", "webDomain": "www.trelvik.ro", "videoServiceAddress": "http://127.0.0.1:9",)"
        R"( "videoImageHost": "http://127.0.0.1:9"})";
    ASSERT_TRUE(fm::files::writeAtomically(bundle + "/settings.json", std::string_view(settings)).ok());
    fm::log::setEcho(false);
    fm::phone::setHome(root_ + "/home");
    fm::phone::setBundle(bundle);
    fm::reloadSettings();
    fm::dispatch::runloop::setClockMode(fm::dispatch::runloop::ClockMode::Manual);

    Server::Options options;
    options.dataDir = root_ + "/data";
    options.seedDir = FISHMAP_SEED_DIR;
    options.apiToken = kToken;
    options.socialPasswordMd5 = fm::crypto::md5Hex(kSocialPassword);
    options.passwordIterations = 1000;
    options.log = [](const std::string&) {};
    server_ = new Server(options);
    ASSERT_TRUE(server_->start().ok());
    fm::overrideServerHost("127.0.0.1:" + std::to_string(server_->port()));
  }

  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void SetUp() override {
    ASSERT_NE(server_, nullptr);
    tk::ZPTManager::resetForTests();
  }

  // Builds the request exactly as the application does and sends it with its HTTP client.
  Answer send(int type, const fm::Value& userInfo = fm::Value::newDict()) {
    auto communicator = std::make_shared<tk::TKCommunicator>();
    communicator->setUserInfo(userInfo);
    auto request = communicator->buildRequestFor(type);
    EXPECT_TRUE(request.ok()) << "type " << type;
    if (!request.ok()) return {};
    fm::net::Client client(10.0);
    bool done = false;
    Answer answer;
    client.send(*request, [&](fm::Result<fm::net::Response> r) {
      done = true;
      if (!r.ok()) return;
      answer.status = r->status;
      if (auto parsed = fm::json::parse(r->body); parsed.ok()) answer.json = *parsed;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      fm::dispatch::runloop::runOnce();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done) << "type " << type << ": no answer";
    return answer;
  }

  // Signs the seeded member in the way the sign-in screen does and keeps the "user" record.
  fm::Value signInSeededMember() {
    const Answer in = send(tk::RequestType::EmailSignIn,
                           fm::Value::dict({{"email", kSeedEmail}, {"password", kSeedPassword}}));
    EXPECT_TRUE(in.json["valid"].boolValue());
    tk::ZPTManager::sharedManager().setInfoUser(in.json["user"]);
    return in.json["user"].last();
  }

  static std::string root_;
  static Server* server_;
};

std::string ClientBodiesTest::root_;
Server* ClientBodiesTest::server_ = nullptr;

void expectAccepted(const Answer& a, const char* what) {
  EXPECT_EQ(a.status, 200) << what;
  EXPECT_TRUE(a.json["valid"].boolValue()) << what << ": " << a.json["errormessage"].text();
}

TEST_F(ClientBodiesTest, AccountsAsTheSignInAndSignUpScreensSendThem) {
  // Reserved characters and diacritics in every field; the client folds the letters to ASCII.
  const std::string password = "Parolă+&=% 1";
  const Answer up =
      send(tk::RequestType::EmailSignUp, fm::Value::dict({{"email", "stefan.manescu@example.com"},
                                                          {"password", password},
                                                          {"firstName", "Ștefan"},
                                                          {"lastName", "Mănescu & Fiul"}}));
  expectAccepted(up, "e-mail sign-up");
  const auto links = server_->confirmationLinks();
  ASSERT_FALSE(links.empty());
  {
    httplib::Client browser("127.0.0.1", server_->port());
    auto confirmed = browser.Get(links.back().substr(links.back().find('/', 7)).c_str());
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->status, 200);
  }
  const Answer in = send(tk::RequestType::EmailSignIn,
                         fm::Value::dict({{"email", "stefan.manescu@example.com"}, {"password", password}}));
  expectAccepted(in, "e-mail sign-in");
  ASSERT_TRUE(in.json["user"].isList());
  EXPECT_EQ(in.json["user"].last()["nume"].text(), "Stefan Manescu & Fiul");
  EXPECT_FALSE(send(tk::RequestType::EmailSignIn,
                    fm::Value::dict({{"email", "stefan.manescu@example.com"}, {"password", "Parola+&=%"}}))
                   .json["valid"]
                   .boolValue());

  // The social road: an unknown profile is refused, signed up (the timezone is a number in the
  // profile), then signs in.
  const std::string digest = fm::crypto::md5Hex(kSocialPassword);
  const fm::Value social = fm::Value::dict({{"email", "andreea.turcanu@example.com"}, {"password", digest}});
  const Answer unknown = send(tk::RequestType::SocialSignIn, social);
  EXPECT_EQ(unknown.status, 200);
  EXPECT_FALSE(unknown.json["valid"].boolValue());
  const Answer socialUp =
      send(tk::RequestType::SocialSignUp, fm::Value::dict({{"email", "andreea.turcanu@example.com"},
                                                           {"password", digest},
                                                           {"firstName", "Andreea"},
                                                           {"lastName", "Țurcanu"},
                                                           {"username", "Andreea Țurcanu"},
                                                           {"timezone", 2},
                                                           {"facebookid", "100004321"}}));
  expectAccepted(socialUp, "social sign-up");
  EXPECT_EQ(socialUp.json["user"].last()["facebook_id"].text(), "100004321");
  expectAccepted(send(tk::RequestType::SocialSignIn, social), "social sign-in");
  expectAccepted(send(tk::RequestType::EmailSignIn,
                      fm::Value::dict({{"email", kSeedEmail}, {"password", kSeedPassword}})),
                 "seeded member");
}

TEST_F(ClientBodiesTest, ReadsWithTheClientsDatesAndMemberId) {
  const fm::Value member = signInSeededMember();
  tk::ZPTManager& state = tk::ZPTManager::sharedManager();
  state.setLocationsUpdate(fm::Date{0});
  state.setFriendsUpdate(fm::Date{0});

  const Answer places = send(tk::RequestType::PlacesUpdate);
  expectAccepted(places, "places");
  EXPECT_GE(places.json["locations"].count(), 200u);
  const Answer members = send(tk::RequestType::MembersUpdate);
  expectAccepted(members, "members");
  EXPECT_GE(members.json["users"].count(), 30u);
  expectAccepted(send(tk::RequestType::AllPlaces), "all places");
  expectAccepted(send(tk::RequestType::AllMembers), "all members");

  for (int type : {tk::RequestType::Districts, tk::RequestType::DistrictsSinceDate}) {
    const Answer districts = send(type);
    expectAccepted(districts, "districts");
    EXPECT_EQ(districts.json["locationsDistricts"].count(), 42u);
  }
  // The default notifications date (2010) reaches every seeded notification of the member.
  const Answer notes = send(tk::RequestType::Notifications);
  expectAccepted(notes, "notifications");
  ASSERT_GT(notes.json["notifications"].count(), 0u);
  for (int typeId : {2, 3, 4, 5, 8, 9, 10, 12, 13, 14, 17, 18, 19, 21, 23}) {
    const Answer fields =
        send(tk::RequestType::PlaceTypeFields, fm::Value::dict({{"locationID", std::to_string(typeId)}}));
    expectAccepted(fields, "type fields");
    EXPECT_GT(fields.json["locationsTypeFields"].count(), 0u) << typeId;
  }

  // Every key the server sends for a member or a notification has an attribute in the store,
  // and every type-specific label of a place names one.
  const auto model = tk::TKModel();
  const auto* friendEntity = model->entity("TKFriend");
  const auto* noteEntity = model->entity("TKNotification");
  const auto* placeEntity = model->entity("TKLocation");
  ASSERT_TRUE(friendEntity && noteEntity && placeEntity);
  for (const fm::Value& users : {members.json["users"], fm::Value::list({member})}) {
    for (std::size_t i = 0; i < users.count(); ++i) {
      for (const std::string& key : users.at(i).dictRef()->keys()) {
        // The signed-in record also names the member's own address and names, kept with it.
        if (key == "first_name" || key == "last_name") continue;
        EXPECT_NE(friendEntity->attribute(key), nullptr) << key;
      }
    }
  }
  for (std::size_t i = 0; i < notes.json["notifications"].count(); ++i) {
    for (const std::string& key : notes.json["notifications"].at(i).dictRef()->keys())
      EXPECT_NE(noteEntity->attribute(key), nullptr) << key;
  }
  std::set<std::string> labels;
  for (std::size_t i = 0; i < places.json["locations"].count(); ++i) {
    for (const std::string& label : places.json["locations"].at(i)["informatii_specifice"].dictRef()->keys())
      labels.insert(label);
  }
  EXPECT_GT(labels.size(), 40u);
  for (const std::string& label : labels)
    EXPECT_NE(placeEntity->attribute(tk::camelCasification(label)), nullptr) << label;
}

TEST_F(ClientBodiesTest, CommentsAndPhotosAsThePlaceDetailSendsThem) {
  const fm::Value member = signInSeededMember();
  const std::string comment = "Știucă de 5 kg & „crap” 100% + = 🎣\nla mal";
  const Answer reply =
      send(tk::RequestType::Comment,
           fm::Value::dict({{"locationID", 7}, {"userID", member["id"]}, {"comment", comment}}));
  expectAccepted(reply, "comment");
  ASSERT_EQ(reply.json["locations"].count(), 1u);
  const std::string stored = std::string(reply.json["locations"].at(0)["last_comments"].last()["comment"].text());
  EXPECT_EQ(stored, fm::text::foldToAscii(comment));
  EXPECT_EQ(stored.find("Stiuca de 5 kg & "), 0u);

  // The photo: a PNG as Base64 in lines of 64 characters separated by "\r\n", in a UTF-8 body.
  Picture picture;
  picture.width = 120;
  picture.height = 90;
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  std::uint32_t noise = 7;
  for (auto& byte : picture.rgba) {
    noise = noise * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(noise >> 24);
  }
  const auto png = encodePng(picture);
  const std::string flat = fm::crypto::base64Encode(fm::Bytes(png.begin(), png.end()));
  ASSERT_NE(flat.find('+'), std::string::npos);
  std::string wrapped;
  for (std::size_t i = 0; i < flat.size(); i += 64) {
    if (i) wrapped += "\r\n";
    wrapped += flat.substr(i, 64);
  }
  const Answer photo =
      send(tk::RequestType::Photo,
           fm::Value::dict(
               {{"locationID", 7}, {"userID", member["id"]}, {"image", wrapped}, {"imagename", "test.png"}}));
  expectAccepted(photo, "photo");
  ASSERT_EQ(photo.json["locations"].count(), 1u);
  const std::string thumb = std::string(photo.json["locations"].at(0)["images"].last().text());
  ASSERT_EQ(thumb.rfind(server_->baseUrl(), 0), 0u) << thumb;
  httplib::Client browser("127.0.0.1", server_->port());
  auto image = browser.Get(thumb.substr(server_->baseUrl().size()).c_str());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->status, 200);
  EXPECT_EQ(image->get_header_value("Content-Type"), "image/png");
}

// The add-place request of every type, with the field numbers its form sends: the county
// field, then section:field pairs. Check-box sections send lists.
struct PlaceForm {
  int typeId;
  int countyField;
  std::vector<std::pair<int, int>> sections;
  std::set<int> checkBoxFields;
};

const std::vector<PlaceForm>& placeForms() {
  static const std::vector<PlaceForm> forms = {
      {2,
       9,
       {{5, 10},
        {6, 11},
        {7, 183},
        {8, 37},
        {9, 38},
        {10, 8},
        {11, 31},
        {12, 12},
        {13, 13},
        {14, 14},
        {15, 157},
        {16, 69}},
       {11, 183, 12}},
      {3, 16, {{5, 39}, {6, 40}, {7, 41}, {8, 55}, {9, 47}, {10, 43}, {11, 42}}, {}},
      {4, 19, {{5, 35}, {6, 44}, {7, 132}, {8, 92}, {9, 159}}, {}},
      {5, 21, {{5, 22}, {6, 158}, {7, 45}, {8, 24}, {9, 23}}, {}},
      {8, 53, {{5, 52}, {6, 161}, {7, 54}, {8, 48}, {9, 49}, {10, 50}, {11, 160}, {12, 51}}, {}},
      {9,
       57,
       {{5, 58}, {6, 59}, {7, 60}, {8, 65}, {9, 64}, {10, 107}, {11, 63}, {12, 62}, {13, 61}},
       {64, 107}},
      {10, 67, {{5, 68}, {6, 71}, {7, 184}, {8, 150}, {9, 72}, {10, 162}}, {71}},
      {12, 82, {{5, 83}, {6, 84}, {7, 87}, {8, 86}, {9, 85}}, {84}},
      {13, 90, {{5, 91}, {6, 163}, {7, 97}, {8, 95}, {9, 96}, {10, 94}}, {}},
      {14, 99, {{5, 100}, {6, 106}, {7, 105}, {8, 104}, {9, 103}}, {}},
      {17,
       113,
       {{5, 114},
        {6, 110},
        {7, 112},
        {8, 115},
        {9, 130},
        {10, 118},
        {11, 129},
        {12, 116},
        {13, 156},
        {14, 164},
        {15, 165}},
       {118, 129, 116}},
      {18, 120, {{5, 121}, {6, 122}, {7, 131}, {8, 123}, {9, 126}, {10, 125}, {11, 124}}, {131}},
      {19, 127, {{5, 128}, {6, 133}, {7, 136}, {8, 134}, {9, 166}, {10, 135}}, {}},
      {21, 151, {{5, 167}, {6, 152}, {7, 155}, {8, 154}, {9, 153}}, {}},
      {23, 151, {{5, 152}, {6, 167}}, {152}},
  };
  return forms;
}

TEST_F(ClientBodiesTest, NewPlacesOfEveryTypeAsTheAddPlaceFlowSendsThem) {
  const fm::Value member = signInSeededMember();
  const Answer districts = send(tk::RequestType::Districts);
  fm::Value constanta;
  for (std::size_t i = 0; i < districts.json["locationsDistricts"].count(); ++i) {
    if (districts.json["locationsDistricts"].at(i)["name"].text() == "Constanța")
      constanta = districts.json["locationsDistricts"].at(i)["id"];
  }
  ASSERT_FALSE(constanta.isNothing());

  const auto placeEntity = tk::TKModel()->entity("TKLocation");
  ASSERT_NE(placeEntity, nullptr);
  int n = 0;
  for (const PlaceForm& form : placeForms()) {
    SCOPED_TRACE("type " + std::to_string(form.typeId));
    ++n;
    fm::Value fields = fm::Value::newDict();
    fields.set(std::to_string(form.countyField), constanta);
    std::set<std::string> expectedValues = {"Constanța"};
    for (const auto& [section, field] : form.sections) {
      if (form.checkBoxFields.count(field)) {
        fields.set(std::to_string(field), fm::Value::list({"Opțiunea întâi", "A doua, cu virgulă"}));
        expectedValues.insert("Optiunea intai, A doua, cu virgula");
      } else if (section == form.sections.back().first) {
        fields.set(std::to_string(field), "");  // an optional section left empty
      } else {
        const std::string text = "Secțiunea " + std::to_string(section) + " „ăîșțâ” & 100%";
        fields.set(std::to_string(field), text);
        expectedValues.insert(fm::text::foldToAscii(text));
      }
    }
    const std::string name = "Balta Tăul " + std::to_string(n);
    const Answer added = send(tk::RequestType::NewPlace, fm::Value::dict({
                                                             {"userId", member["id"]},
                                                             {"locationName", name},
                                                             {"locationDescription", "Descriere cu ș și ț"},
                                                             {"locationGpsLat", 44.1734 + n * 0.001},
                                                             {"locationGpsLong", 28.6348},
                                                             {"locationTypeId", std::to_string(form.typeId)},
                                                             {"locationDistrictId", constanta},
                                                             {"locationZoomLevel", "14"},
                                                             {"locationRequireDate", "none"},
                                                             {"locationStopDate", "none"},
                                                             {"locationFields", fields},
                                                         }));
    expectAccepted(added, "new place");
    ASSERT_EQ(added.json["locations"].count(), 1u);
    const fm::Value place = added.json["locations"].at(0);
    EXPECT_EQ(place["name"].text(), fm::text::foldToAscii(name));
    const fm::Value specific = place["informatii_specifice"];
    std::set<std::string> values;
    for (const auto& [label, value] : specific.dictRef()->items()) {
      EXPECT_NE(placeEntity->attribute(tk::camelCasification(label)), nullptr) << label;
      values.insert(std::string(value.text()));
    }
    EXPECT_EQ(values, expectedValues);
  }

  // All of them arrive with the next places update the map sends.
  tk::ZPTManager::sharedManager().setLocationsUpdate(fm::Date::now());
  const Answer update = send(tk::RequestType::PlacesUpdate);
  std::set<std::string> names;
  for (std::size_t i = 0; i < update.json["locations"].count(); ++i)
    names.insert(std::string(update.json["locations"].at(i)["name"].text()));
  for (int k = 1; k <= n; ++k) EXPECT_TRUE(names.count("Balta Taul " + std::to_string(k))) << k;
}

}  // namespace
}  // namespace fishmap::server
