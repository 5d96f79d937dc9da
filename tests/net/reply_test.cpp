// What a screen hears: reply readings, failures of every kind, malformed replies, and the life
// of a request pair.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/net/communicator.h"
#include "core/net/informations_manager.h"
#include "core/net/location_builder.h"
#include "core/net/request_type.h"
#include "core/net/server_reply.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"
#include "platform/net/http_client.h"
#include "platform/net/transport_error.h"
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

class ServerReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fm::dispatch::runloop::reset();
    fm::overrideServerHost(server_.host());
    fm::net::setDefaultClient(std::make_shared<fm::net::Client>(5));
  }
  void TearDown() override { fm::net::setDefaultClient(nullptr); }

  // Sends a request (a sign-in unless told otherwise) and waits for the one answer.
  std::shared_ptr<AnswerJournal> ask(int type = tk::RequestType::EmailSignIn, double patienceSeconds = 10) {
    auto journal = std::make_shared<AnswerJournal>();
    Value values = Value::dict({{"email", "a@b.ro"},
                                {"password", "x"},
                                {"locationName", "Balta"},
                                {"locationFields", Value::dict({{"37", "Crap"}})}});
    fm::testing::startRequest(std::make_shared<RecordingScreen>(journal), type, values);
    EXPECT_TRUE(runUntil([&] { return journal->answers() > 0; }, patienceSeconds));
    fm::dispatch::runloop::runUntilIdle();
    EXPECT_EQ(journal->answers(), 1u);
    return journal;
  }

  LoopbackServer server_;
};

TEST_F(ServerReplyTest, ValidReadsAsTheServerMeantIt) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"valid":true})", true},      {R"({"valid":1})", true},
      {R"({"valid":"yes"})", true},     {R"({"valid":"  +0012"})", true},
      {R"({"valid":"True"})", true},    {R"({"valid":2.5})", true},
      {R"({"valid":"no"})", false},     {R"({"valid":0})", false},
      {R"({"valid":null})", false},     {R"({})", false},
      {R"({"valid":false})", false},    {R"({"valid":"0"})", false},
      {R"({"valid":"  -000"})", false}, {R"({"valid":""})", false},
      {R"({"valid":[1]})", false},      {R"({"valid":{"valid":true}})", false},
      {R"([{"valid":true}])", false},
  };
  for (const auto& [body, valid] : cases) {
    SCOPED_TRACE(body);
    server_.setReply(200, body);
    auto journal = ask();
    ASSERT_EQ(journal->replies.size(), 1u);
    EXPECT_EQ(tk::replyIsValid(journal->replies[0]), valid);
  }
}

// A refusal speaks in the server's words only when they are a text that says something.
TEST(RefusalMessage, IsTheServersTextOrOurs) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"valid":false,"errormessage":"Există deja un cont"})", "Există deja un cont"},
      {R"({"valid":false,"errormessage":""})", "ours"},
      {R"({"valid":false})", "ours"},
      {R"({"errormessage":null})", "ours"},
      {R"({"errormessage":404})", "ours"},
      {R"({"errormessage":["nu"]})", "ours"},
      {R"([{"errormessage":"nu"}])", "ours"},
  };
  for (const auto& [body, message] : cases) {
    SCOPED_TRACE(body);
    auto reply = fm::json::parse(body);
    ASSERT_TRUE(reply.ok());
    EXPECT_EQ(tk::refusalMessage(*reply, "ours"), message);
  }
}

TEST_F(ServerReplyTest, EveryReplyThatArrivesIsHandedOnAndOnlyJsonIsAReply) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool reply;  // else the failure answer
  };
  const Case cases[] = {
      {"not JSON", 200, "Lac frumos", false},
      {"an empty body", 200, "", false},
      {"an HTML error page", 500, "<html><body><h1>500 Internal Server Error</h1></body></html>", false},
      {"JSON with a server error status", 500, R"({"valid":false,"errormessage":"Eroare"})", true},
      {"a root that is a text", 200, R"("valid")", false},
      {"a root that is a number", 200, "1", false},
      {"JSON followed by garbage", 200, R"({"valid":true} x)", false},
      {"a root that is a list", 200, R"([1,2])", true},
      {"a not-found status with JSON", 404, R"({"valid":true})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.setReply(c.status, c.body);
    auto journal = ask(tk::RequestType::NewPlace);  // the add-place flow must hear a failure too
    EXPECT_EQ(journal->replies.size(), c.reply ? 1u : 0u);
    EXPECT_EQ(journal->failures.size(), c.reply ? 0u : 1u);
    if (!c.reply && !journal->failures.empty()) {
      EXPECT_FALSE(fm::net::isTransportError(journal->failures[0]));
    }
  }
  server_.setReply(500, R"({"valid":false,"errormessage":"Eroare"})");
  auto journal = ask();
  ASSERT_EQ(journal->replies.size(), 1u);
  EXPECT_EQ(journal->replies[0]["errormessage"].text(), "Eroare");
}

TEST_F(ServerReplyTest, AJsonNullReadsAsEmpty) {
  server_.setReply(200, R"({"valid":true,"user":null,"locations":[null,{"id":null}]})");
  auto journal = ask();
  ASSERT_EQ(journal->replies.size(), 1u);
  const Value& reply = journal->replies[0];
  for (const Value& null : {reply["user"], reply["locations"].at(0), reply["locations"].at(1)["id"]}) {
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.description(), "0(NSNull)");
    EXPECT_EQ(null.length(), 0u);
    EXPECT_EQ(null.count(), 0u);
    EXPECT_EQ(null.intValue(), 0);
    EXPECT_EQ(null.doubleValue(), 0.0);
    EXPECT_FALSE(null.boolValue());
    EXPECT_EQ(null.text(), "");
    EXPECT_TRUE(null["id"].isAbsent());
    EXPECT_TRUE(null.last().isAbsent());
  }
}

TEST_F(ServerReplyTest, TransportFailuresReachTheFailureAnswer) {
  fm::testing::RawListener silent(fm::testing::RawListener::Mode::Silent);
  fm::net::setDefaultClient(std::make_shared<fm::net::Client>(0.3));  // stands in for the 30 seconds
  const std::pair<std::string, fm::net::ErrorKind> cases[] = {
      {"127.0.0.1:" + std::to_string(fm::testing::closedPort()), fm::net::ErrorKind::Refused},
      {silent.host(), fm::net::ErrorKind::TimedOut},
  };
  for (const auto& [host, kind] : cases) {
    SCOPED_TRACE(host);
    fm::overrideServerHost(host);
    auto journal = ask();
    ASSERT_EQ(journal->failures.size(), 1u);
    EXPECT_EQ(fm::net::errorKind(journal->failures[0]), kind) << journal->failures[0].description();
  }
}

TEST_F(ServerReplyTest, AScreenWithOnlyTheReplyAnswerHearsNothingOfAFailure) {
  struct Case {
    const char* what;
    bool serverUp;
    std::string body;
    std::size_t replies;
  };
  const Case cases[] = {
      {"transport failure", false, "", 0},
      {"reply that is not JSON", true, "<html></html>", 0},
      {"reply", true, R"({"valid":1})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fm::overrideServerHost(c.serverUp ? server_.host()
                                      : "127.0.0.1:" + std::to_string(fm::testing::closedPort()));
    server_.setReply(200, c.body);
    auto journal = std::make_shared<AnswerJournal>();
    auto screen = std::make_shared<fm::testing::ReplyOnlyScreen>(journal);
    std::weak_ptr<fm::testing::ReplyOnlyScreen> weakScreen = screen;
    auto pair = tk::TKInformationsManager::pairFor(screen);
    std::weak_ptr<tk::TKInformationsManager> weakManager = pair.manager;
    std::weak_ptr<tk::TKCommunicator> weakCommunicator = pair.communicator;
    pair.manager->customRequest(tk::RequestType::Comment);
    pair = {};
    screen.reset();
    ASSERT_TRUE(runUntil([&] { return weakCommunicator.expired(); }));
    EXPECT_EQ(journal->replies.size(), c.replies);
    EXPECT_TRUE(weakManager.expired());
    EXPECT_TRUE(weakScreen.expired());
  }
}

TEST_F(ServerReplyTest, AScreenItsOwnerLetGoStillHearsItsAnswerThenAllIsFreed) {
  server_.setReply(200, R"({"valid":true,"locations":[]})");
  auto journal = std::make_shared<AnswerJournal>();
  auto screen = std::make_shared<RecordingScreen>(journal);
  std::weak_ptr<RecordingScreen> weakScreen = screen;
  auto pair = tk::TKInformationsManager::pairFor(screen);
  std::weak_ptr<tk::TKInformationsManager> weakManager = pair.manager;
  std::weak_ptr<tk::TKCommunicator> weakCommunicator = pair.communicator;
  pair.manager->updateLocations();
  pair = {};
  screen.reset();  // the screen's owner lets it go while the request is pending

  EXPECT_FALSE(weakScreen.expired());
  EXPECT_FALSE(weakManager.expired());
  EXPECT_FALSE(weakCommunicator.expired());
  ASSERT_TRUE(runUntil([&] { return journal->answers() > 0; }));
  EXPECT_EQ(journal->replies.size(), 1u);
  EXPECT_TRUE(weakScreen.expired());
  EXPECT_TRUE(weakManager.expired());
  EXPECT_TRUE(weakCommunicator.expired());
}

// A screen that keeps its own pair (a cycle, were the screen held past its answer).
class ScreenKeepingItsManager : public RecordingScreen {
 public:
  using RecordingScreen::RecordingScreen;
  std::shared_ptr<tk::TKInformationsManager> manager;
};

TEST_F(ServerReplyTest, AScreenThatKeepsItsManagerIsStillLetGoAfterItsAnswer) {
  server_.setReply(200, R"({"valid":true})");
  auto journal = std::make_shared<AnswerJournal>();
  auto screen = std::make_shared<ScreenKeepingItsManager>(journal);
  std::weak_ptr<ScreenKeepingItsManager> weakScreen = screen;
  auto pair = tk::TKInformationsManager::pairFor(screen);
  screen->manager = pair.manager;
  pair.manager->customRequest(tk::RequestType::Notifications);
  pair = {};
  screen.reset();
  ASSERT_TRUE(runUntil([&] { return journal->answers() > 0; }));
  EXPECT_TRUE(weakScreen.expired());
}

TEST_F(ServerReplyTest, TwoRequestsOfOneScreenAreBothAnswered) {
  server_.setReply(200, R"({"valid":true})");
  auto journal = std::make_shared<AnswerJournal>();
  auto screen = std::make_shared<RecordingScreen>(journal);
  fm::testing::startRequest(screen, tk::RequestType::PlacesUpdate);
  fm::testing::startRequest(screen, tk::RequestType::MembersUpdate);
  ASSERT_TRUE(runUntil([&] { return journal->answers() >= 2; }));
  fm::dispatch::runloop::runUntilIdle();
  EXPECT_EQ(journal->replies.size(), 2u);
  EXPECT_EQ(server_.requestCount(), 2u);
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(ServerReplyTest, MalformedRepliesEndInExactlyOneAnswer) {
  struct Case {
    const char* what;
    std::string body;
    bool reply;
  };
  const std::string wrongTypes =
      R"({"valid":{"a":[]},"user":"Ion","errormessage":[1,{"x":null}],"locations":"lac","users":12,)"
      R"("notifications":{"id":true},"locationsTypeFields":true,"locationsDistricts":null})";
  const Case cases[] = {
      {"wrong types under every key", wrongTypes, true},
      {"nesting the parser accepts", nested(500), true},
      {"nesting far deeper than the parser accepts", nested(200000), false},
      {"50 MB of text", std::string(50u * 1024u * 1024u, 'a'), false},
      {"a 50 MB text inside JSON", "{\"locations\":\"" + std::string(50u * 1024u * 1024u, 'x') + "\"}", true},
      {"invalid UTF-8", "{\"valid\":\"\xff\xfe\"}", false},
      {"a zero byte", std::string("{\"valid\":1}\0", 12), false},
  };
  // Fifty megabytes take their time on a loaded machine or under a sanitizer; what is checked
  // here is the answer, not the speed, so no transfer may run out of time.
  fm::net::setDefaultClient(std::make_shared<fm::net::Client>(3600));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.setReply(200, c.body);
    auto journal = ask(tk::RequestType::PlacesUpdate, 3600);
    EXPECT_EQ(journal->replies.size(), c.reply ? 1u : 0u);
    EXPECT_EQ(journal->failures.size(), c.reply ? 0u : 1u);
  }
}

// A screen with an import hears only the outcome on the main queue: the reply is parsed and
// applied on the import's queue (a places update is megabytes of JSON); a body that is not JSON
// and a reply the import refuses are failures; nothing reaches the reply answer.
TEST_F(ServerReplyTest, AnImportedReplyIsParsedAndAppliedOffTheMainQueue) {
  struct Case {
    const char* what;
    std::string body;
    bool imported;
    bool applied;  // the import ran (the body was JSON)
  };
  std::string many = R"({"valid":true,"locations":[)";
  for (int i = 0; i < 20000; ++i) many += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + "}";
  many += "]}";
  const Case cases[] = {
      {"a places reply", many, true, true},
      {"an empty places list", R"({"valid":true,"locations":[]})", true, true},
      {"a refusal", R"({"valid":false,"errormessage":"Nu"})", false, true},
      {"not JSON", "<html>Eroare</html>", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.setReply(200, c.body);
    auto journal = std::make_shared<AnswerJournal>();
    auto screen = std::make_shared<fm::testing::ImportingScreen>(journal);
    fm::testing::startRequest(screen, tk::RequestType::PlacesUpdate);
    ASSERT_TRUE(runUntil([&] { return journal->answers() > 0; }, 10));
    fm::dispatch::runloop::runUntilIdle();
    EXPECT_EQ(journal->answers(), 1u);
    EXPECT_TRUE(journal->replies.empty());
    EXPECT_EQ(journal->imported, c.imported ? 1u : 0u);
    EXPECT_EQ(journal->failures.size(), c.imported ? 0u : 1u);
    EXPECT_EQ(journal->answeredOnMain, std::vector<bool>{true});
    EXPECT_EQ(journal->appliedOnMain, c.applied ? std::vector<bool>{false} : std::vector<bool>{});
    if (&c == &cases[0]) {
      EXPECT_EQ(screen->applied(), 20000u);
    }
  }
}

TEST(LocationBuilderTest, FullPlacesLoadTakesWhatFitsAndSkipsWhatIsNotAPlace) {
  auto parsed = tk::TKLocationBuilder::locationsFromJSON(R"({"locations":[
      {"id":"12","name":"Lacul Sfânta Ana","gps_lat":46.1,"gps_long":"25.88","type_name":null,"pin":"pin_3",
       "zoom":"9","views":120,"images":["a.jpg"],"informatii_generale":"Adânc","unknown":1,"identifier":99},
      "not a place", 5, null,
      {"name":["wrong"],"views":"many","zoom":{"a":1}}]})");
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->size(), 2u);
  const tk::TKLocationJson& first = *(*parsed)[0];
  EXPECT_EQ(first.identifier(), 12);  // "id" wins over a stray "identifier"
  EXPECT_EQ(first.name(), "Lacul Sfânta Ana");
  EXPECT_EQ(first.gps_lat(), "46.1");
  EXPECT_EQ(first.gps_long(), "25.88");
  EXPECT_EQ(first.type_name(), "");
  EXPECT_EQ(first.pin(), "pin_3");
  EXPECT_EQ(first.zoom(), 9);
  EXPECT_EQ(first.views(), 120);
  EXPECT_EQ(first.images(), Value::list({"a.jpg"}));
  EXPECT_EQ(first.informatii_generale().text(), "Adânc");
  EXPECT_TRUE(first.movies().isAbsent());
  const tk::TKLocationJson& second = *(*parsed)[1];
  EXPECT_EQ(second.identifier(), 0);
  EXPECT_EQ(second.name(), R"(["wrong"])");
  EXPECT_EQ(second.views(), 0);
  EXPECT_EQ(second.zoom(), 0);

  for (const char* body : {R"({"locations":"lac"})", R"({"locations":{"id":1}})", R"([1])", "{}"}) {
    auto empty = tk::TKLocationBuilder::locationsFromJSON(body);
    ASSERT_TRUE(empty.ok()) << body;
    EXPECT_TRUE(empty->empty()) << body;
  }
  EXPECT_FALSE(tk::TKLocationBuilder::locationsFromJSON("").ok());
  EXPECT_FALSE(tk::TKLocationBuilder::friendsFromJSON("nu").ok());
  auto users = tk::TKLocationBuilder::friendsFromJSON(R"({"users":[{"id":1}]})");
  ASSERT_TRUE(users.ok());
  EXPECT_EQ(*users, Value::list({Value::dict({{"id", 1}})}));
}

TEST(FullLoadTest, BundledFilesReachTheFullLoadAnswers) {
  fm::dispatch::runloop::reset();
  ASSERT_TRUE(fm::files::writeAtomically(fm::testing::testBundleDir() + "/trelvikAllLocations.txt",
                                         std::string_view(R"({"locations":[{"id":3,"name":"Bălțile"}]})"))
                  .ok());
  std::error_code ignored;
  std::filesystem::remove(fm::testing::testBundleDir() + "/trelvikAllMembers.txt", ignored);

  auto places = std::make_shared<RecordingScreen>();
  tk::TKInformationsManager::pairFor(places).manager->fetchLocations();
  ASSERT_EQ(places->journal().locations.size(), 1u);
  ASSERT_EQ(places->journal().locations[0].size(), 1u);
  EXPECT_EQ(places->journal().locations[0][0]->identifier(), 3);
  EXPECT_EQ(places->journal().locations[0][0]->name(), "Bălțile");

  auto members = std::make_shared<RecordingScreen>();
  tk::TKInformationsManager::pairFor(members).manager->fetchFriends();  // no such file: nothing to parse
  EXPECT_EQ(members->journal().failures.size(), 1u);
  EXPECT_EQ(members->journal().answers(), 1u);

  auto other = std::make_shared<RecordingScreen>();
  auto pair = tk::TKInformationsManager::pairFor(other);
  pair.communicator->loadZaJsonFor(2);
  fm::dispatch::runloop::runUntilIdle();
  EXPECT_EQ(other->journal().answers(), 0u);
}

TEST(ControlCharactersTest, RemovesControlAndFormatCharactersOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"Lac\x01 \tsf\xC3\xA2nt\n\r", "Lac sf\xC3\xA2nt"},
      {"a\xE2\x80\x8B"
       "b\xC2\xAD"
       "c\xEF\xBB\xBF",
       "abc"},  // zero-width space, soft hyphen, byte-order mark
      {"\xC2\x85\x7F"
       "ș🎣",
       "ș🎣"},
      {"", ""},
      {"\xFF\xFE", ""},  // not UTF-8
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(tk::TKCommunicator::dataByRemovingControlCharacters(in), out) << in;
}

}  // namespace

namespace {

// A screen whose import reads the reply's text itself, as the places screens' does.
class TextImportingScreen : public fm::testing::RecordingScreen {
 public:
  using RecordingScreen::RecordingScreen;
  std::optional<tk::ReplyImport> replyImport() override {
    return tk::ReplyImport{fm::dispatch::serial("com.trelvik.friendsFetcher"), {},
                           [](const std::string& text) -> fm::Status {
                             if (text.empty()) return fm::Error{"test", 1, "empty"};
                             return fm::Ok{};
                           }};
  }
};

}  // namespace

// A reply announced longer than its request takes fails as too large before any of it is kept;
// a screen whose import reads the text piece by piece takes longer replies than one that holds
// the reply as values.
TEST_F(ServerReplyTest, AReplyAnnouncedLongerThanItsRequestTakesIsTooLarge) {
  struct Case {
    const char* what;
    bool textImport;
    std::size_t announced;
    bool tooLarge;
  } cases[] = {
      {"values, past their bound", false, fm::net::kDefaultMaxReplyBytes + 1, true},
      {"text, past the values' bound", true, fm::net::kDefaultMaxReplyBytes + 1, false},
      {"text, past its own bound", true, tk::TKInformationsManager::kTextImportMaxReplyBytes + 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t announced = c.announced;
    // A few bytes of the announced length, then the connection ends.
    server_.setHandler([announced](const fm::testing::RecordedRequest&, httplib::Response& res) {
      res.status = 200;
      res.set_content_provider(announced, "application/json",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 sink.write("{\"valid\":true,", 14);
                                 return false;
                               });
    });
    auto journal = std::make_shared<AnswerJournal>();
    std::shared_ptr<tk::TKInformationsManagerDelegate> screen =
        c.textImport ? std::make_shared<TextImportingScreen>(journal) : std::make_shared<RecordingScreen>(journal);
    fm::testing::startRequest(screen, tk::RequestType::PlacesUpdate);
    ASSERT_TRUE(runUntil([&] { return journal->answers() > 0; }, 10));
    fm::dispatch::runloop::runUntilIdle();
    ASSERT_EQ(journal->failures.size(), 1u);
    EXPECT_EQ(fm::net::errorKind(journal->failures[0]) == fm::net::ErrorKind::TooLarge, c.tooLarge)
        << journal->failures[0].description();
  }
}
