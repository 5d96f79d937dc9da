#pragma once

// The server's data: places, members, comments, photos, notifications, districts and the form
// fields of every place type, in one SQLite database under the data folder, plus the stored
// photos beside it. One mutex serialises every operation, so each request sees and leaves a
// consistent state and no accepted write is lost under concurrent requests.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/result.h"
#include "platform/foundation/value.h"
#include "server/body_stream.h"
#include "server/database.h"
#include "server/form_body.h"

namespace fishmap::server {

struct Reply {
  Reply() = default;
  Reply(int status, fm::Value body) : status(status), body(std::move(body)) {}

  int status = 200;
  fm::Value body;
  // Set instead of `body` for a reply written as it is read (the update lists).
  BodyStream stream;
};

struct StoreOptions {
  std::string dataDir;
  // PBKDF2 rounds for new passwords.
  int passwordIterations = 50000;
  // The lower-case hexadecimal MD5 of the shared social-account password, when configured;
  // social sign-in and sign-up require exactly this password.
  std::string socialPasswordMd5;
  // Seconds since 1970; the clock of change dates and registrations.
  std::function<std::int64_t()> now;
  // Where confirmation links and other notes go.
  std::function<void(const std::string&)> log;
};

class Store {
 public:
  explicit Store(StoreOptions options);

  // Opens (or creates) the database and, when it is new and a seed folder is given, fills it
  // from the seed.
  fm::Status open(const std::string& seedDir);
  // The origin that media addresses in replies start with ("http://127.0.0.1:8080"). When it
  // differs from the origin the clients were last given (at first the one the seed names, which
  // the application's prepopulated store keeps), the places and members with pictures count as
  // changed today, so the next update hands the clients addresses that work.
  void setPublicBase(std::string base);
  const std::string& publicBase() const { return base_; }

  // The request handlers, one per request path. The body has already been parsed and its api
  // token checked.
  Reply places(const FormBody& form);
  Reply members(const FormBody& form);
  Reply signIn(const FormBody& form);
  Reply socialSignIn(const FormBody& form);
  Reply signUp(const FormBody& form);
  Reply socialSignUp(const FormBody& form);
  Reply addComment(const FormBody& form);
  Reply addPhoto(const FormBody& form);
  Reply addPlace(const FormBody& form);
  Reply typeFields(const FormBody& form);
  Reply districts(const FormBody& form);
  Reply notifications(const FormBody& form);
  // The confirmation link of an e-mail account (GET, from the message the member receives).
  Reply confirm(const std::string& token);

  // A stored or seeded picture by its folder ("photos" or "seed") and file name; nothing when
  // there is no such picture.
  std::optional<std::vector<std::uint8_t>> media(const std::string& folder, const std::string& name);

  // Confirmation links written since start (tests read them instead of the log).
  std::vector<std::string> confirmationLinks() const;

 private:
  fm::Status createSchema();
  fm::Status importSeed(const std::string& seedDir);
  std::string meta(const std::string& key);
  bool setMeta(const std::string& key, const std::string& value);
  std::int64_t now() const;
  int today() const;
  void log(const std::string& line) const;

  // {"valid": true, "<key>": [...]} over the stored documents of `table` changed on or after
  // `firstDay` (`condition` narrows them further), in id order, each made public by `shape`:
  // written a batch of rows at a time as the client takes it, never built whole.
  Reply listReply(const char* table, const char* condition, int firstDay, const char* key,
                  fm::Value (Store::*shape)(const fm::Value&) const);
  // Stored documents with "/media/..." addresses made absolute for a reply.
  fm::Value publicPlace(const fm::Value& doc) const;
  fm::Value publicMember(const fm::Value& doc) const;
  std::string absolute(const std::string& address) const;

  std::optional<fm::Value> loadPlace(std::int64_t id, std::int64_t* owner = nullptr);
  bool savePlace(std::int64_t id, const fm::Value& doc);
  struct Account {
    std::int64_t id = 0;
    std::string email, method, password, firstName, lastName;
    bool confirmed = false;
    fm::Value doc;
  };
  std::optional<Account> accountById(std::int64_t id);
  std::optional<Account> accountByEmail(const std::string& email);
  bool saveMemberDoc(std::int64_t id, const fm::Value& doc);
  fm::Value userRecord(const Account& account) const;
  bool addNotification(std::int64_t memberId, const std::string& type, std::int64_t placeId,
                       const std::string& placeName, const Account& actor);
  Reply signInChecked(const std::string& email, const std::string& password, bool social);
  Reply createAccount(const FormBody& form, bool social);

  StoreOptions options_;
  std::string base_;
  Database db_;
  mutable std::mutex mutex_;
  std::set<std::string> seedMedia_;
  std::vector<std::string> links_;
  std::string dummyHash_;
};

// Validation helpers shared by the handlers.
std::optional<int> parseDay(std::string_view text);  // "yyyyMMdd"
// The first day whose changes a "changed since" request gets. Change days are UTC days, while a
// client names its own calendar day, up to a day ahead of UTC: going back one day means nothing
// changed late in the evening (UTC) is missed by a client east of Greenwich. Clients match
// records by id, so what they get twice costs nothing.
int firstDayToSend(int requestedDay);
std::optional<std::int64_t> parseId(std::string_view text);  // a positive decimal integer
std::optional<double> parseDecimal(std::string_view text);   // a plain decimal number
bool looksLikeEmail(std::string_view text);
std::size_t characterCount(std::string_view utf8);
bool isBlank(std::string_view text);
fm::Value refusal(std::string message);
// A stored place (or, with `member`, member) document as its reply shows it, made from its text:
// local addresses in "images", "largeimages" and "movies" (and a member's "profile_image") get
// `base` before them. Nothing when the text is not of that plain shape (each of those keys once,
// its lists of plain texts); the caller then goes through a parse.
std::optional<std::string> publicDocumentText(std::string_view doc, std::string_view base, bool member);

}  // namespace fishmap::server
