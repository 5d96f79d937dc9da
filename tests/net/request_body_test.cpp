// Every request type as it reaches the server: path, method, headers and the exact body bytes.

#include <gtest/gtest.h>

#include <cmath>

#include "core/net/communicator.h"
#include "core/net/form_encoding.h"
#include "core/net/informations_manager.h"
#include "core/net/request_type.h"
#include "core/state/zpt_manager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "tests/net/loopback_server.h"
#include "tests/net/net_environment.h"
#include "tests/net/recording_screen.h"
#include "tests/net/run_loop_wait.h"

namespace {

using fm::Value;
using fm::testing::AnswerJournal;
using fm::testing::LoopbackServer;
using fm::testing::RecordingScreen;
using fm::testing::runUntil;

class ServerRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::dispatch::runloop::reset();
    fm::log::clearCaptured();
    fm::overrideServerHost(server_.host());
    fm::net::setDefaultClient(std::make_shared<fm::net::Client>(5));
    server_.setReply(200, R"({"valid":true})");
  }
  void TearDown() override { fm::net::setDefaultClient(nullptr); }

  // Sends one request and waits for its answer.
  AnswerJournal send(int type, Value userInfo) {
    auto screen = std::make_shared<RecordingScreen>();
    fm::testing::startRequest(screen, type, userInfo);
    EXPECT_TRUE(runUntil([&] { return screen->journal().answers() > 0; }));
    fm::dispatch::runloop::runUntilIdle();
    return screen->journal();
  }

  LoopbackServer server_;
};

// The values every sender could leave in userInfo, chosen to exercise the encoding: Romanian
// diacritics, an emoji, "&", "=", "+", "%", spaces, and Base64 text with "+" and "/".
Value senderValues() {
  return Value::dict({
      {"email", "ana+pescar@exemplu.ro"},
      {"password", "p&ss=w+rd%20 ăîșț"},
      {"firstName", "Ștefan"},
      {"lastName", "Mărășescu"},
      {"username", "ştefan.m 🎣"},
      {"facebookid", "100004012345678"},
      {"timezone", 5.5},
      {"locationID", 15},
      {"userID", "42"},
      {"comment", "Lac frumos & liniștit = 100% 🎣+"},
      {"image", "iVBORw0KGgo+AAAA/xyz=="},
      {"imagename", "poză ș 🎣.png"},
  });
}

TEST_F(ServerRequestTest, EveryTypeSendsItsPathHeadersAndExactBody) {
  tk::ZPTManager::sharedManager().changeLogedInUserInfoTo(
      Value::list({Value::dict({{"id", 7}}), Value::dict({{"id", "42"}, {"nume", "Ion Pescaru"}})}));
  const std::string T = fm::testing::kTestApiTokenInBody;
  const std::string credentials = "email=ana%2Bpescar%40exemplu.ro&password=p%26ss%3Dw%2Brd%2520+aist";

  enum class Answer { Reply, Places, Members };
  struct Case {
    int type;
    std::string path;
    std::string body;
    Answer answer = Answer::Reply;
  };
  const Case cases[] = {
      {0, "/mobileApi/locations/getAllLocations", "apitoken=" + T + "&date=19700101", Answer::Places},
      {1, "/mobileApi/users/getAllUsers", "apitoken=" + T + "&date=19700101", Answer::Members},
      {2, "/mobileApi/locations/getAllLocations", "apitoken=" + T + "&date=20140501"},
      {3, "/mobileApi/users/getAllUsers", "apitoken=" + T + "&date=20140501"},
      {4, "/mobileApi/users/userLogin", credentials + "&apitoken=" + T},
      {5, "/mobileApi/users/userFacebookLogin", credentials + "&apitoken=" + T},
      {6, "/mobileApi/users/addUser",
       credentials + "&firstname=Stefan&lastname=Marasescu&method=app&apitoken=" + T},
      {7, "/mobileApi/users/addFacebookUser",
       credentials +
           "&firstname=Stefan&lastname=Marasescu&username=stefan.m+%3F&facebookid=100004012345678"
           "&timezone=5.5&apitoken=" +
           T},
      {8, "/mobileApi/comments/addComment",
       "locationid=15&userid=42&comment=Lac+frumos+%26+linistit+%3D+100%25+%3F%2B&source=app&apitoken=" + T},
      {9, "/mobileApi/images/addImageDecode",
       "locationid=15&userid=42&image=iVBORw0KGgo%2BAAAA%2Fxyz%3D%3D"
       "&imagename=poz%C4%83+%C8%99+%F0%9F%8E%A3.png&apitoken=" +
           T},
      {11, "/mobileApi/locations/getAllLocationTypeFields", "typeId=15&apitoken=" + T},
      {12, "/mobileApi/locations/getAllLocationDistricts", "userId=42&apitoken=" + T + "&date=20000101"},
      {13, "/mobileApi/users/getUserNotifications", "uid=42&date=20100101&apitoken=" + T},
      {14, "/mobileApi/locations/getAllLocationDistricts", "uid=42&apitoken=" + T + "&date=20100101"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE("request type " + std::to_string(c.type));
    std::size_t before = server_.requestCount();
    AnswerJournal journal = send(c.type, senderValues());
    auto requests = server_.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& r = requests.back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.headerCount("Content-Length"), 1u);
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");

    EXPECT_EQ(journal.answers(), 1u);
    EXPECT_EQ(journal.replies.size(), c.answer == Answer::Reply ? 1u : 0u);
    EXPECT_EQ(journal.locations.size(), c.answer == Answer::Places ? 1u : 0u);
    EXPECT_EQ(journal.friends.size(), c.answer == Answer::Members ? 1u : 0u);
  }
}

TEST(FormValueTest, ReducesThenEscapesEveryByteOutsideTheUnreservedSet) {
  using tk::FormCharset;
  struct Case {
    Value value;
    FormCharset charset;
    std::string body;
  };
  const Case cases[] = {
      {"AZaz09*-._", FormCharset::Ascii, "AZaz09*-._"},
      {"~!'()/:;?@[]#$,", FormCharset::Ascii, "%7E%21%27%28%29%2F%3A%3B%3F%40%5B%5D%23%24%2C"},
      {"a b\nc\t\x7F", FormCharset::Ascii, "a+b%0Ac%09%7F"},
      {"ĂÂÎȘȚăâîșțşţ", FormCharset::Ascii, "AAISTaaistst"},
      {"s\xCC\xA6t\xCC\xA6", FormCharset::Ascii, "st"},  // base letters with a combining comma below
      {"ß€🎣", FormCharset::Ascii, "%3F%3F%3F"},          // nothing to reduce to: one "?" each
      {"ă🎣+", FormCharset::Utf8, "%C4%83%F0%9F%8E%A3%2B"},
      {42, FormCharset::Ascii, "42"},
      {-7.25, FormCharset::Ascii, "-7.25"},
      {true, FormCharset::Ascii, "1"},
      {Value(), FormCharset::Ascii, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(tk::formValue(c.value, c.charset), c.body);
  }
}

TEST_F(ServerRequestTest, UpdateShortcutsAskForPlacesAndMembers) {
  for (bool places : {true, false}) {
    auto screen = std::make_shared<RecordingScreen>();
    auto pair = tk::TKInformationsManager::pairFor(screen);
    places ? pair.manager->updateLocations() : pair.manager->updateFriends();
    pair = {};
    ASSERT_TRUE(runUntil([&] { return screen->journal().answers() > 0; }));
    EXPECT_EQ(server_.requests().back().path,
              places ? "/mobileApi/locations/getAllLocations" : "/mobileApi/users/getAllUsers");
    EXPECT_EQ(screen->journal().replies.size(), 1u);
  }
}

TEST_F(ServerRequestTest, APhotoOfRealSizeArrivesWhole) {
  // About what a 300 x 300 photo makes: Base64 text with many "+", "/" and the "=" padding.
  std::string base64;
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  unsigned state = 7;
  for (int i = 0; i < 360000; ++i) {
    state = state * 1103515245u + 12345u;
    base64.push_back(kAlphabet[(state >> 16) % 64]);
  }
  base64 += "==";
  std::string escaped;
  for (char c : base64) escaped += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);

  AnswerJournal journal =
      send(tk::RequestType::Photo,
           Value::dict({{"locationID", 15}, {"userID", "42"}, {"image", base64}, {"imagename", "test.png"}}));
  EXPECT_EQ(journal.replies.size(), 1u);
  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "locationid=15&userid=42&image=" + escaped +
                                  "&imagename=test.png&apitoken=" + fm::testing::kTestApiTokenInBody);
  EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(requests[0].body.size()));
}

Value newPlaceValues(Value fields) {
  return Value::dict({
      {"userId", "42"},
      {"locationName", "Balta Știucii"},
      {"locationDescription", "Apă & pește, 100%"},
      {"locationGpsLat", 45.123456789},
      {"locationGpsLong", 25.5},
      {"locationTypeId", 2},
      {"locationDistrictId", "13"},
      {"locationZoomLevel", 10},
      {"locationRequireDate", "01.06.2014"},
      {"locationStopDate", ""},
      {"locationFields", fields},
  });
}

TEST_F(ServerRequestTest, NewPlaceSendsItsFieldsAsJsonText) {
  Value fields = Value::dict({{"37", "Crap, Știucă"}, {"112", Value::list({"a b", "c&d"})}, {"64", 3}});
  AnswerJournal journal = send(tk::RequestType::NewPlace, newPlaceValues(fields));
  ASSERT_EQ(journal.replies.size(), 1u);

  auto requests = server_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.path, "/index.php");
  EXPECT_EQ(r.query, "/mobileApi/locations/addLocation");
  EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));

  const std::string head =
      "userId=42&locationName=Balta+Stiucii&locationDescription=Apa+%26+peste%2C+100%25&locationGpsLat=45."
      "123456789"
      "&locationGpsLong=25.5&locationTypeId=2&locationDistrictId=13&locationZoomLevel=10"
      "&locationRequireDate=01.06.2014&locationStopDate=&locationFields=";
  const std::string tail = std::string("&apitoken=") + fm::testing::kTestApiTokenInBody;
  ASSERT_EQ(r.body.substr(0, head.size()), head);
  ASSERT_GE(r.body.size(), head.size() + tail.size());
  EXPECT_EQ(r.body.substr(r.body.size() - tail.size()), tail);

  std::string encoded = r.body.substr(head.size(), r.body.size() - head.size() - tail.size());
  EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789*-._+%"),
            std::string::npos);
  std::string text = httplib::detail::decode_url(encoded, true);
  EXPECT_NE(text.find('\n'), std::string::npos) << "pretty-printed JSON spans lines";
  auto parsed = fm::json::parse(text);
  ASSERT_TRUE(parsed.ok()) << text;
  EXPECT_EQ(*parsed, Value::dict({{"37", "Crap, Stiuca"}, {"112", Value::list({"a b", "c&d"})}, {"64", 3}}));
}

TEST_F(ServerRequestTest, NewPlaceFieldsThatCannotBeWrittenFailWithoutSending) {
  const std::pair<const char*, Value> cases[] = {
      {"missing", Value()},
      {"a text instead of a dictionary", Value("37=Crap")},
      {"a number that is not finite", Value::dict({{"37", std::nan("")}})},
      {"a date inside", Value::dict({{"37", Value(fm::Date{1.4e9})}})},
      {"data inside", Value::dict({{"37", Value::list({Value(fm::Bytes{1, 2, 3})})}})},
  };
  for (const auto& [what, fields] : cases) {
    SCOPED_TRACE(what);
    fm::log::clearCaptured();
    AnswerJournal journal = send(tk::RequestType::NewPlace, newPlaceValues(fields));
    EXPECT_EQ(journal.answers(), 1u);
    EXPECT_EQ(journal.failures.size(), 1u);
    EXPECT_EQ(server_.requestCount(), 0u);
    std::vector<std::string> errors;
    for (const std::string& line : fm::log::captured())
      if (line.rfind("Got an error: ", 0) == 0) errors.push_back(line);
    EXPECT_EQ(errors.size(), 1u);
  }
}

TEST_F(ServerRequestTest, AnUnknownTypeFailsAfterTheCallReturnsAndSendsNothing) {
  for (int type : {-1, 15, 1000}) {
    SCOPED_TRACE(type);
    auto journal = std::make_shared<AnswerJournal>();
    auto screen = std::make_shared<RecordingScreen>(journal);
    std::weak_ptr<RecordingScreen> weakScreen = screen;
    fm::testing::startRequest(screen, type, senderValues());
    screen.reset();
    EXPECT_EQ(journal->answers(), 0u) << "answered inside the call";
    EXPECT_FALSE(weakScreen.expired()) << "the pending answer keeps the pair and its screen";
    fm::dispatch::runloop::runUntilIdle();
    EXPECT_EQ(journal->failures.size(), 1u);
    EXPECT_EQ(journal->answers(), 1u);
    EXPECT_TRUE(weakScreen.expired());
  }
  EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(ServerRequestTest, TheApiTokenNeverReachesTheConsole) {
  send(tk::RequestType::EmailSignIn, senderValues());
  send(tk::RequestType::NewPlace, newPlaceValues(Value("not a dictionary")));
  for (const std::string& line : fm::log::captured()) {
    EXPECT_EQ(line.find(fm::testing::kTestApiToken), std::string::npos) << line;
    EXPECT_EQ(line.find(fm::testing::kTestApiTokenInBody), std::string::npos) << line;
  }
}

}  // namespace
