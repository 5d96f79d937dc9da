// Members, notifications, the form fields of a type and the districts.

#include "platform/foundation/json.h"
#include "server/store.h"
#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using CatalogTest = ServerTest;

TEST(ChangeDays, UpdatesStartTheDayBeforeTheClientsDay) {
  const std::pair<int, int> cases[] = {
      {20140416, 20140415}, {20150101, 20141231}, {20140301, 20140228},
      {20160301, 20160229}, {19700101, 19691231},
  };
  for (const auto& [asked, first] : cases) EXPECT_EQ(firstDayToSend(asked), first) << asked;
}

TEST_F(CatalogTest, MembersCarryEveryKeyTheMemberScreensRead) {
  const HttpResult r = post("/mobileApi/users/getAllUsers", withToken({{"date", "19700101"}}));
  ASSERT_TRUE(r.json["valid"].boolValue());
  ASSERT_EQ(r.json["users"].count(), 2u);
  const fm::Value member = r.json["users"].at(0);
  for (const char* key :
       {"id", "nume", "username", "data_inregistrare", "profile_image", "numberofcomments",
        "numberofpictures", "numberofmovies", "locatii", "images", "largeimages", "movies", "medalii"}) {
    EXPECT_FALSE(member[key].isNothing()) << key;
  }
  EXPECT_EQ(member["profile_image"].text(), server_->baseUrl() + "/media/seed/membru1.png");
  EXPECT_TRUE(member["email"].isAbsent()) << "other members' addresses are not published";
  EXPECT_EQ(post("/mobileApi/users/getAllUsers", withToken({{"date", "20140417"}})).json["users"].count(),
            0u);
}

TEST_F(CatalogTest, UnconfirmedAccountsAreNotListed) {
  post("/mobileApi/users/addUser", withToken({{"email", "nou@example.com"},
                                              {"password", "parola123"},
                                              {"firstname", "A"},
                                              {"lastname", "B"},
                                              {"method", "app"}}));
  EXPECT_EQ(post("/mobileApi/users/getAllUsers", withToken({{"date", "19700101"}})).json["users"].count(),
            2u);
}

TEST_F(CatalogTest, NotificationsSinceTheDateNewestFirst) {
  struct Case {
    const char* uid;
    const char* date;
    std::vector<long long> ids;
  };
  const Case cases[] = {
      {"1", "20100101", {2, 3, 1}}, {"1", "20150101", {2, 3}},
      {"1", "20150102", {2, 3}},  // a client a day ahead of UTC still gets the day before
      {"1", "20150103", {2}},       {"1", "20200103", {}},
      {"2", "20100101", {4}},       {"99", "20100101", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.uid) + " " + c.date);
    const HttpResult r =
        post("/mobileApi/users/getUserNotifications", withToken({{"uid", c.uid}, {"date", c.date}}));
    ASSERT_TRUE(r.json["valid"].boolValue());
    const fm::Value list = r.json["notifications"];
    ASSERT_EQ(list.count(), c.ids.size());
    for (std::size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(list.at(i)["id"].intValue(), c.ids[i]);
  }
  const fm::Value first =
      post("/mobileApi/users/getUserNotifications", withToken({{"uid", "1"}, {"date", "20100101"}}))
          .json["notifications"]
          .at(0);
  EXPECT_EQ(first["type"].text(), "like");
  EXPECT_EQ(first["date"].text(), "20200101");
  ASSERT_TRUE(first["value"].isString()) << "the value is JSON written as text";
  auto value = fm::json::parse(first["value"].text());
  ASSERT_TRUE(value.ok());
  EXPECT_EQ((*value)["location_id"].intValue(), 1);
  EXPECT_EQ((*value)["last_name"].text(), "Stănescu");
  EXPECT_EQ(
      post("/mobileApi/users/getUserNotifications", withToken({{"uid", "x"}, {"date", "20100101"}})).status,
      400);
}

TEST_F(CatalogTest, TypeFieldsCarryNumbersAndOptionLists) {
  const HttpResult r = post("/mobileApi/locations/getAllLocationTypeFields", withToken({{"typeId", "2"}}));
  ASSERT_TRUE(r.json["valid"].boolValue());
  const fm::Value fields = r.json["locationsTypeFields"];
  ASSERT_EQ(fields.count(), 4u);
  EXPECT_EQ(fields.at(0)["id"].intValue(), 9);
  EXPECT_EQ(fields.at(0)["options"].text(), "Alba,Tulcea,București");
  EXPECT_EQ(fields.at(2)["options"].text(), "Crap,Șalău,Știucă");

  const HttpResult unknown =
      post("/mobileApi/locations/getAllLocationTypeFields", withToken({{"typeId", "99"}}));
  EXPECT_FALSE(unknown.json["valid"].boolValue());
  EXPECT_EQ(unknown.json["locationsTypeFields"].count(), 0u);
  EXPECT_EQ(post("/mobileApi/locations/getAllLocationTypeFields", withToken({{"typeId", "-2"}})).status, 400);
}

TEST_F(CatalogTest, DistrictsAnswerBothRequestForms) {
  const std::vector<Fields> bodies = {withToken({{"userId", "1"}, {"date", "20000101"}}),
                                      withToken({{"uid", "1"}, {"date", "20100101"}})};
  for (const Fields& body : bodies) {
    const HttpResult r = post("/mobileApi/locations/getAllLocationDistricts", body);
    ASSERT_TRUE(r.json["valid"].boolValue()) << r.body;
    const fm::Value list = r.json["locationsDistricts"];
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.at(2)["name"].text(), "București");
    EXPECT_EQ(list.at(2)["id"].intValue(), 3);
  }
  EXPECT_EQ(post("/mobileApi/locations/getAllLocationDistricts", withToken({{"userId", "1"}})).status, 400);
}

}  // namespace
}  // namespace fishmap::server::testing
