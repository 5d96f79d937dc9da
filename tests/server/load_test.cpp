// Many requests at once: every one answered, none failed, every accepted write kept.

#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

#include "tests/server/server_fixture.h"

namespace fishmap::server::testing {
namespace {

using LoadTest = ServerTest;

constexpr int kClients = 32;
constexpr int kRequestsPerClient = 64;  // 2,048 requests in all

TEST_F(LoadTest, ConcurrentClientsLoseNothing) {
  std::atomic<int> answered{0};
  std::atomic<int> failed{0};
  std::mutex acceptedMutex;
  std::set<std::string> acceptedComments;
  std::set<std::string> acceptedEmails;

  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server_->port());
      client.set_connection_timeout(10, 0);
      client.set_read_timeout(20, 0);
      for (int i = 0; i < kRequestsPerClient; ++i) {
        const std::string tag = std::to_string(c) + "-" + std::to_string(i);
        std::string path;
        Fields fields;
        switch (i % 4) {
          case 0:
          case 1:
            path = "/mobileApi/comments/addComment";
            fields = {{"locationid", std::to_string(1 + (c + i) % 3)},
                      {"userid", "1"},
                      {"comment", "Comentariul " + tag + " – știucă"},
                      {"source", "app"}};
            break;
          case 2:
            path = "/mobileApi/locations/getAllLocations";
            fields = {{"date", "19700101"}};
            break;
          default:
            if (i % 16 == 3) {
              path = "/mobileApi/users/addUser";
              fields = {{"email", "p" + tag + "@example.com"},
                        {"password", "parola123"},
                        {"firstname", "P"},
                        {"lastname", tag},
                        {"method", "app"}};
            } else {
              path = "/mobileApi/users/getAllUsers";
              fields = {{"date", "19700101"}};
            }
        }
        auto r =
            client.Post(path.c_str(), formEncode(withToken(fields)), "application/x-www-form-urlencoded");
        const HttpResult result = toResult(r);
        if (result.status == 0) {
          std::lock_guard lock(acceptedMutex);
          ADD_FAILURE() << path << ": no answer (" << httplib::to_string(r.error()) << ")";
          continue;
        }
        ++answered;
        if (result.status != 200 || !result.json["valid"].boolValue()) {
          ++failed;
          continue;
        }
        std::lock_guard lock(acceptedMutex);
        if (path == "/mobileApi/comments/addComment") acceptedComments.insert(fields[2].second);
        if (path == "/mobileApi/users/addUser") acceptedEmails.insert(fields[0].second);
      }
    });
  }
  for (auto& t : clients) t.join();

  EXPECT_EQ(answered.load(), kClients * kRequestsPerClient);
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(acceptedComments.size(), static_cast<std::size_t>(kClients * kRequestsPerClient / 2));
  EXPECT_EQ(server_->confirmationLinks().size(), acceptedEmails.size());

  // The member's counter was read, changed and written by every comment: none overwrote another.
  const HttpResult members = post("/mobileApi/users/getAllUsers", withToken({{"date", "19700101"}}));
  ASSERT_TRUE(members.json["valid"].boolValue());
  EXPECT_EQ(members.json["users"].at(0)["numberofcomments"].intValue(),
            1 + static_cast<long long>(acceptedComments.size()));

  // Every accepted comment is in the database.
  server_->stop();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((dataDir_ + "/fishmap.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT comment FROM comments", -1, &q, nullptr), SQLITE_OK);
  std::set<std::string> stored;
  while (sqlite3_step(q) == SQLITE_ROW)
    stored.emplace(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
  sqlite3_finalize(q);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM members WHERE email LIKE 'p%@example.com'", -1, &q,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(static_cast<std::size_t>(sqlite3_column_int64(q, 0)), acceptedEmails.size());
  sqlite3_finalize(q);
  sqlite3_close(db);
  EXPECT_EQ(stored, acceptedComments);
}

}  // namespace
}  // namespace fishmap::server::testing
