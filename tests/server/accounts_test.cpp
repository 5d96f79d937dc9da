// Sign-up, confirmation, sign-in by e-mail and through the social network.

#include <sqlite3.h>

#include "platform/foundation/crypto.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using AccountsTest = ServerTest;

Fields signUpFields(const std::string& email, const std::string& password) {
  return withToken({{"email", email},
                    {"password", password},
                    {"firstname", "Vasile"},
                    {"lastname", "Pescaru"},
                    {"method", "app"}});
}

TEST_F(AccountsTest, AnEmailAccountSignsInOnlyAfterItsConfirmationLink) {
  HttpResult up = post("/mobileApi/users/addUser", signUpFields("Vasile.Pescaru@Example.com", "parola123"));
  ASSERT_EQ(up.status, 200);
  EXPECT_TRUE(up.json["valid"].boolValue()) << up.body;

  HttpResult early = post("/mobileApi/users/userLogin",
                          withToken({{"email", "vasile.pescaru@example.com"}, {"password", "parola123"}}));
  EXPECT_FALSE(early.json["valid"].boolValue());
  EXPECT_NE(early.json["errormessage"].text().find("activat"), std::string::npos);

  const auto links = server_->confirmationLinks();
  ASSERT_EQ(links.size(), 1u);
  {
    std::lock_guard lock(logMutex_);
    bool logged = false;
    for (const auto& line : logLines_) logged = logged || line.find(links[0]) != std::string::npos;
    EXPECT_TRUE(logged) << "the confirmation link is offered in the server's log";
  }
  const std::string pathAndQuery = links[0].substr(links[0].find('/', 7));
  EXPECT_EQ(get(pathAndQuery).status, 200);
  EXPECT_EQ(get(pathAndQuery).status, 404) << "a link works once";

  HttpResult in = post("/mobileApi/users/userLogin",
                       withToken({{"email", "VASILE.pescaru@example.com"}, {"password", "parola123"}}));
  ASSERT_TRUE(in.json["valid"].boolValue()) << in.body;
  const fm::Value user = in.json["user"].last();
  EXPECT_GT(user["id"].intValue(), 2);
  EXPECT_EQ(user["nume"].text(), "Vasile Pescaru");
  EXPECT_EQ(user["email"].text(), "vasile.pescaru@example.com");
  EXPECT_TRUE(user["locatii"].isList());
  EXPECT_TRUE(user["medalii"].isList());
}

TEST_F(AccountsTest, SignUpRefusalsCarryAMessage) {
  struct Case {
    const char* name;
    Fields fields;
  };
  const Case cases[] = {
      {"address taken, other case", signUpFields("ION.popescu@example.com", "parola123")},
      {"no at sign", signUpFields("ion.popescu.example.com", "parola123")},
      {"no dot after the at sign", signUpFields("ion@example", "parola123")},
      {"password of 7", signUpFields("nou@example.com", "1234567")},
      {"blank first name", withToken({{"email", "nou@example.com"},
                                      {"password", "parola123"},
                                      {"firstname", "  "},
                                      {"lastname", "X"},
                                      {"method", "app"}})},
      {"unknown method", withToken({{"email", "nou@example.com"},
                                    {"password", "parola123"},
                                    {"firstname", "A"},
                                    {"lastname", "B"},
                                    {"method", "web"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResult r = post("/mobileApi/users/addUser", c.fields);
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.json["valid"].boolValue());
    EXPECT_FALSE(r.json["errormessage"].text().empty());
  }
  EXPECT_TRUE(server_->confirmationLinks().empty());
}

TEST_F(AccountsTest, WrongPasswordsAndUnknownAddressesAreRefusedAlike) {
  const HttpResult wrong =
      post("/mobileApi/users/userLogin",
           withToken({{"email", "ion.popescu@example.com"}, {"password", "parola-noua"}}));
  const HttpResult unknown = post("/mobileApi/users/userLogin",
                                  withToken({{"email", "nimeni@example.com"}, {"password", kSeedPassword}}));
  EXPECT_FALSE(wrong.json["valid"].boolValue());
  EXPECT_FALSE(unknown.json["valid"].boolValue());
  EXPECT_EQ(wrong.json["errormessage"].text(), unknown.json["errormessage"].text());
  EXPECT_TRUE(post("/mobileApi/users/userLogin",
                   withToken({{"email", "ion.popescu@example.com"}, {"password", kSeedPassword}}))
                  .json["valid"]
                  .boolValue());
}

TEST_F(AccountsTest, PasswordsAreStoredSaltedAndHashed) {
  makeConfirmedAccount("a@example.com", "aceeasi-parola");
  makeConfirmedAccount("b@example.com", "aceeasi-parola");
  server_->stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dataDir_ + "/fishmap.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(
      sqlite3_prepare_v2(db, "SELECT password FROM members WHERE email IN ('a@example.com', 'b@example.com')",
                         -1, &q, nullptr),
      SQLITE_OK);
  std::vector<std::string> stored;
  while (sqlite3_step(q) == SQLITE_ROW)
    stored.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  sqlite3_close(db);
  ASSERT_EQ(stored.size(), 2u);
  for (const auto& s : stored) {
    EXPECT_EQ(s.find("aceeasi-parola"), std::string::npos);
    EXPECT_EQ(s.rfind("pbkdf2-sha256$", 0), 0u);
  }
  EXPECT_NE(stored[0], stored[1]) << "the same password gets a different salt";
}

TEST_F(AccountsTest, NamesThatLookLikeSqlOrMarkupComeBackAsTyped) {
  const std::string first = "<b>Ion</b>'); DROP TABLE members; --";
  const std::string last = "O'Brien \" <script>x</script>";
  ASSERT_TRUE(post("/mobileApi/users/addUser", withToken({{"email", "sql@example.com"},
                                                          {"password", "parola123"},
                                                          {"firstname", first},
                                                          {"lastname", last},
                                                          {"method", "app"}}))
                  .json["valid"]
                  .boolValue());
  const auto links = server_->confirmationLinks();
  ASSERT_EQ(links.size(), 1u);
  ASSERT_EQ(get(links[0].substr(links[0].find('/', 7))).status, 200);
  const HttpResult in = post("/mobileApi/users/userLogin",
                             withToken({{"email", "sql@example.com"}, {"password", "parola123"}}));
  ASSERT_TRUE(in.json["valid"].boolValue()) << in.body;
  EXPECT_EQ(in.json["user"].last()["nume"].text(), first + " " + last);
  EXPECT_EQ(post("/mobileApi/users/getAllUsers", withToken({{"date", "19700101"}})).json["users"].count(),
            3u);
}

TEST_F(AccountsTest, SocialAccountsUseTheSharedPasswordDigest) {
  const std::string digest = fm::crypto::md5Hex(kSocialPassword);
  auto socialUp = [&](const std::string& email, const std::string& password) {
    return post("/mobileApi/users/addFacebookUser", withToken({{"email", email},
                                                               {"password", password},
                                                               {"firstname", "Radu"},
                                                               {"lastname", "Munteanu"},
                                                               {"username", "Radu Munteanu"},
                                                               {"facebookid", "100001234"},
                                                               {"timezone", "2"}}));
  };
  EXPECT_FALSE(socialUp("radu@example.com", fm::crypto::md5Hex("altceva")).json["valid"].boolValue());
  EXPECT_FALSE(socialUp("ion.popescu@example.com", digest).json["valid"].boolValue()) << "address taken";

  const HttpResult up = socialUp("radu@example.com", digest);
  ASSERT_TRUE(up.json["valid"].boolValue()) << up.body;
  EXPECT_EQ(up.json["user"].last()["facebook_id"].text(), "100001234");

  auto socialIn = [&](const std::string& email, const std::string& password) {
    return post("/mobileApi/users/userFacebookLogin", withToken({{"email", email}, {"password", password}}));
  };
  EXPECT_TRUE(socialIn("radu@example.com", digest).json["valid"].boolValue());
  EXPECT_TRUE(socialIn("elena.stanescu@example.com", digest).json["valid"].boolValue())
      << "seeded social member";
  EXPECT_FALSE(socialIn("nimeni@example.com", digest).json["valid"].boolValue());
  EXPECT_FALSE(socialIn("ion.popescu@example.com", digest).json["valid"].boolValue()) << "an e-mail account";
  EXPECT_FALSE(
      post("/mobileApi/users/userLogin", withToken({{"email", "radu@example.com"}, {"password", digest}}))
          .json["valid"]
          .boolValue())
      << "a social account does not sign in through the e-mail form";
}

TEST_F(AccountsTest, TheConfirmationLinkAnswersABrowserWithAPageAndOthersWithJson) {
  post("/mobileApi/users/addUser", signUpFields("pagina@example.com", "parola-lunga"));
  ASSERT_EQ(server_->confirmationLinks().size(), 1u);
  const std::string link = server_->confirmationLinks().back();
  const std::string pathAndQuery = link.substr(link.find('/', 7));
  httplib::Client client("127.0.0.1", server_->port());
  const httplib::Headers browser = {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"}};

  auto page = client.Get(pathAndQuery.c_str(), browser);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page->body.find("<html lang=\"ro\">"), std::string::npos);
  EXPECT_NE(page->body.find("Contul a fost activat. Vă puteți autentifica."), std::string::npos) << page->body;

  // Used once already: the page says so, with the refusal's status.
  auto again = client.Get(pathAndQuery.c_str(), browser);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 404);
  EXPECT_EQ(again->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(again->body.find("Linkul de confirmare nu este valid sau a fost deja folosit."), std::string::npos);

  // Without a preference for HTML (a script, the tests, curl's "*/*"): JSON as before.
  for (const httplib::Headers& headers : {httplib::Headers{}, httplib::Headers{{"Accept", "*/*"}},
                                          httplib::Headers{{"Accept", "application/json, text/html;q=0.5"}}}) {
    const HttpResult r = toResult(client.Get(pathAndQuery.c_str(), headers));
    EXPECT_EQ(r.status, 404);
    EXPECT_NE(r.contentType.find("application/json"), std::string::npos);
    EXPECT_FALSE(r.json["valid"].boolValue());
  }
}

}  // namespace
}  // namespace fishmap::server::testing
