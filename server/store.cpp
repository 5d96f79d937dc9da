/*
 * Keeps the server's data in one SQLite database under the data directory and turns stored place
 * and member documents into the JSON that clients receive. open() creates the schema, imports the
 * seed files once, and loads the set of seed picture names. Addresses of pictures and local videos
 * are stored as bare paths like "/media/...", and an origin (base_) is put in front of them only
 * when a document is sent. listReply streams changed rows in batches, taking the lock only to read
 * each batch. mutex_ guards the database and seedMedia_, and the helpers that take no lock expect
 * their caller to hold it.
 */
#include "server/store.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <algorithm>
#include <map>

#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "server/images.h"
#include "server/passwords.h"

namespace fishmap::server {

namespace {

// Every statement uses IF NOT EXISTS, so running the schema again on an existing database changes
// nothing. Documents are kept as JSON text in doc, with a few columns copied out of them for
// lookups. The changed_day columns hold YYYYMMDD integers.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS place_types(id INTEGER PRIMARY KEY, name TEXT NOT NULL, pin TEXT NOT NULL,
  addable INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS type_fields(type_id INTEGER NOT NULL, position INTEGER NOT NULL,
  field_id INTEGER NOT NULL, name TEXT NOT NULL, options TEXT NOT NULL, PRIMARY KEY(type_id, position));
CREATE TABLE IF NOT EXISTS districts(id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS members(id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  method TEXT NOT NULL, password TEXT NOT NULL, confirmed INTEGER NOT NULL, confirm_hash TEXT,
  first_name TEXT NOT NULL, last_name TEXT NOT NULL, changed_day INTEGER NOT NULL, doc TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS members_changed ON members(changed_day);
CREATE TABLE IF NOT EXISTS places(id INTEGER PRIMARY KEY, owner_id INTEGER, type_id INTEGER,
  changed_day INTEGER NOT NULL, doc TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS places_changed ON places(changed_day);
CREATE TABLE IF NOT EXISTS comments(id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, member_id INTEGER,
  comment TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS photos(id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, member_id INTEGER,
  large TEXT NOT NULL, thumb TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS notifications(id INTEGER PRIMARY KEY, member_id INTEGER NOT NULL, type TEXT NOT NULL,
  day INTEGER NOT NULL, value TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS notifications_member ON notifications(member_id, day);
CREATE TABLE IF NOT EXISTS seed_media(name TEXT PRIMARY KEY);
)SQL";

// The default clock, in whole seconds since the Unix epoch; StoreOptions can supply another clock.
std::int64_t systemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Paths this server serves itself: its pictures and its stand-in of the video service's links.
bool isLocalPath(std::string_view address) {
  // substr clamps to the string's length, so an address shorter than the prefix simply fails to
  // match.
  return address.substr(0, 7) == "/media/" || address.substr(0, 3) == "/v/";
}

bool isLoopbackOrigin(std::string_view origin) {
  for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
    if (origin.substr(0, host.size()) != host) continue;
    if (origin.size() == host.size() || origin[host.size()] == ':') return true;
  }
  return false;
}

// "http://host:port/media/..." becomes "/media/...": the seed names its pictures on a fixed
// origin, and the server answers with wherever it really listens. Video links ("/v/...") are
// this server's only on a loopback origin; a link to the outside video service stays as it is.
std::string mediaPath(const std::string& address) {
  // Already a bare local path, so it is returned unchanged.
  if (isLocalPath(address)) return address;
  for (std::string_view scheme : {"http://", "https://"}) {
    if (address.rfind(scheme, 0) == 0) {
      const auto slash = address.find('/', scheme.size());
      if (slash == std::string::npos) continue;
      const std::string_view path = std::string_view(address).substr(slash);
      const std::string_view origin = std::string_view(address).substr(scheme.size(), slash - scheme.size());
      if (path.substr(0, 7) == "/media/" || (path.substr(0, 3) == "/v/" && isLoopbackOrigin(origin)))
        return address.substr(slash);
    }
  }
  return address;
}

// A 32-bit hash that XORs in each byte and then multiplies, so the same file name always draws the
// same picture.
std::uint32_t nameSeed(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

bool safeFileName(const std::string& name) {
  // Names may contain only letters, digits, '_' and '.'. They may not start with '.' or contain
  // "..", so a name cannot step out of its media folder.
  if (name.empty() || name.size() > 80 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    if (!ok) return false;
  }
  return name.find("..") == std::string::npos;
}

// The position after the JSON value that starts at `at` (nothing when it is not one), for a
// value this file does not look into.
std::optional<std::size_t> skipValue(std::string_view t, std::size_t at) {
  int depth = 0;
  // Strings are skipped at any depth, so brackets and commas inside them do not count. A string or
  // bracketed value ends the scan when it closes at depth 0.
  for (std::size_t i = at; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '"') {
      for (++i; i < t.size() && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
      if (i >= t.size()) return std::nullopt;
      if (depth == 0) return i + 1;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (--depth < 0) return std::nullopt;
      if (depth == 0) return i + 1;
    } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\t' || c == '\r')) {
      // A bare scalar such as a number or true ends at the first comma or whitespace at depth 0.
      // An empty scalar gives nothing.
      return i > at ? std::optional<std::size_t>(i) : std::nullopt;
    }
  }
  // The value ran to the end of the text. This only counts when every bracket is closed and at
  // least one character was read.
  return depth == 0 && t.size() > at ? std::optional<std::size_t>(t.size()) : std::nullopt;
}

}  // namespace

// A fast path that avoids parsing. It walks the top-level object once, notes where each local
// address starts inside the picture lists (and in profile_image for members), then copies the text
// with base inserted at those points. Anything outside the expected shape returns nothing, and the
// caller then uses the parse-based publicPlace or publicMember.
std::optional<std::string> publicDocumentText(std::string_view doc, std::string_view base, bool member) {
  // Where the origin goes: after the opening quote of each local address.
  std::vector<std::size_t> inserts;
  std::size_t i = 0;
  auto skipSpace = [&] {
    while (i < doc.size() && (doc[i] == ' ' || doc[i] == '\n' || doc[i] == '\t' || doc[i] == '\r')) ++i;
  };
  // A plain string (no escape at its start) at i; its local address noted.
  auto address = [&]() -> bool {
    if (i >= doc.size() || doc[i] != '"') return false;
    const std::size_t start = ++i;
    // A string that starts with an escape might decode to a local path that the raw-text check
    // below would miss, so such a document is left to the parse path.
    if (i < doc.size() && doc[i] == '\\') return false;
    for (; i < doc.size() && doc[i] != '"'; ++i)
      if (doc[i] == '\\') ++i;
    if (i >= doc.size()) return false;
    const std::string_view text = doc.substr(start, i - start);
    if (isLocalPath(text)) inserts.push_back(start);
    ++i;
    return true;
  };
  skipSpace();
  if (i >= doc.size() || doc[i] != '{') return std::nullopt;
  ++i;
  const std::vector<std::string_view> lists = {"\"images\"", "\"largeimages\"", "\"movies\""};
  unsigned seen = 0;
  // The bits are 1 for images, 2 for largeimages, 4 for movies and 8 for profile_image. A place
  // needs all three lists (7), and a member also needs profile_image (15).
  const unsigned all = member ? 15u : 7u;
  for (bool first = true;; first = false) {
    skipSpace();
    // An empty object is accepted only right after "{". A '}' after a comma fails at the key check
    // below.
    if (i < doc.size() && doc[i] == '}' && first) break;
    const auto keyEnd = skipValue(doc, i);
    // Keys are compared as raw quoted text, including their quotes, so the comparison with the
    // list names below needs no unescaping.
    if (!keyEnd || doc[i] != '"') return std::nullopt;
    const std::string_view key = doc.substr(i, *keyEnd - i);
    i = *keyEnd;
    skipSpace();
    if (i >= doc.size() || doc[i] != ':') return std::nullopt;
    ++i;
    skipSpace();
    const auto list = std::find(lists.begin(), lists.end(), key);
    if (list != lists.end()) {
      const unsigned bit = 1u << (list - lists.begin());
      // A repeated list key refuses the fast path, because a parser could keep either copy.
      if (seen & bit) return std::nullopt;
      seen |= bit;
      if (i >= doc.size() || doc[i] != '[') return std::nullopt;
      ++i;
      skipSpace();
      if (i < doc.size() && doc[i] == ']') {
        ++i;
      } else {
        for (;;) {
          // Every list element must be a plain string. Numbers, objects or strings that start with
          // an escape send the document to the parse path.
          if (!address()) return std::nullopt;
          skipSpace();
          if (i < doc.size() && doc[i] == ',') {
            ++i;
            skipSpace();
            continue;
          }
          if (i < doc.size() && doc[i] == ']') {
            ++i;
            break;
          }
          return std::nullopt;
        }
      }
    } else if (member && key == "\"profile_image\"") {
      if (seen & 8u) return std::nullopt;
      seen |= 8u;
      if (!address()) return std::nullopt;
    } else {
      // Any other field is copied through untouched, whatever its value is.
      const auto end = skipValue(doc, i);
      if (!end) return std::nullopt;
      i = *end;
    }
    skipSpace();
    if (i < doc.size() && doc[i] == ',') {
      ++i;
      continue;
    }
    if (i < doc.size() && doc[i] == '}') break;
    return std::nullopt;
  }
  ++i;
  skipSpace();
  // Nothing may follow the closing brace, and every required key must have appeared exactly once.
  if (i != doc.size() || seen != all) return std::nullopt;
  std::string out;
  // Each insert adds base.size() characters, so reserving that much avoids reallocating while
  // copying.
  out.reserve(doc.size() + inserts.size() * base.size());
  std::size_t copied = 0;
  for (std::size_t at : inserts) {
    // Copies the text up to the insert point, then the origin, and continues from the same point.
    // The address itself is copied in the next piece.
    out.append(doc.substr(copied, at - copied));
    out.append(base);
    copied = at;
  }
  out.append(doc.substr(copied));
  return out;
}

// Accepts exactly eight digits in YYYYMMDD form, for example "20140415" gives month 4 and day 15.
// The month must be 1 to 12 and the day 1 to 31, and the year is not checked.
std::optional<int> parseDay(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  int value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + 8, value);
  if (ec != std::errc() || p != text.data() + 8) return std::nullopt;
  const int month = value / 100 % 100;
  const int day = value % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return value;
}

// Returns the day before requestedDay. A day of 0 rolls back through timegm, so 20140301 gives
// 20140228 and 20140101 gives 20131231. Noon keeps the date clear of any edge of the day. If the
// conversion fails, the requested day is returned unchanged.
int firstDayToSend(int requestedDay) {
  std::tm tm{};
  tm.tm_year = requestedDay / 10000 - 1900;
  tm.tm_mon = requestedDay / 100 % 100 - 1;
  tm.tm_mday = requestedDay % 100 - 1;  // normalised by timegm
  tm.tm_hour = 12;
  const std::time_t t = timegm(&tm);
  std::tm back{};
  if (t == static_cast<std::time_t>(-1) || !gmtime_r(&t, &back)) return requestedDay;
  return (back.tm_year + 1900) * 10000 + (back.tm_mon + 1) * 100 + back.tm_mday;
}

std::optional<std::int64_t> parseId(std::string_view text) {
  // At most 15 digits keeps the value well inside int64. from_chars rejects signs other than '-',
  // and zero and negative values are refused too.
  if (text.empty() || text.size() > 15) return std::nullopt;
  std::int64_t value = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

std::optional<double> parseDecimal(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  std::size_t i = 0;
  // The first check allows one optional sign, digits, and at most one dot, so "1e5", "nan" and
  // "1.2.3" are refused before from_chars sees them.
  if (text[0] == '-' || text[0] == '+') ++i;
  bool digits = false, dot = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !dot) {
      dot = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  double value = 0;
  // from_chars does not accept a leading '+', so the sign is skipped: "+3.25" is read from "3.25".
  const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
  auto [p, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool looksLikeEmail(std::string_view text) {
  if (text.size() < 6 || text.size() > 254) return false;
  const auto at = text.find('@');
  if (at == std::string_view::npos || at == 0 || text.find('@', at + 1) != std::string_view::npos)
    return false;
  const auto domain = text.substr(at + 1);
  const auto dot = domain.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || domain.size() - dot < 3) return false;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Rejects control characters, spaces, non-ASCII bytes and characters that could split a header
    // or an address list.
    if (u <= ' ' || u >= 0x7F || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '\\')
      return false;
  }
  return domain.find("..") == std::string_view::npos;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "ă", which takes two
// bytes, counts as one.
std::size_t characterCount(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

bool isBlank(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

// The shape routes use for a refused request: {"valid":false,"errormessage":...}.
fm::Value refusal(std::string message) {
  return fm::Value::dict({{"valid", false}, {"errormessage", std::move(message)}});
}

Store::Store(StoreOptions options) : options_(std::move(options)) {
  // Without a clock in the options, the Store uses the system clock. All timestamps and days are
  // read through now().
  if (!options_.now) options_.now = systemNow;
}

std::int64_t Store::now() const { return options_.now(); }

// The current UTC date as a YYYYMMDD integer, in the same form as the changed_day and day columns.
int Store::today() const {
  const std::time_t t = static_cast<std::time_t>(now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

void Store::log(const std::string& line) const {
  if (options_.log) options_.log(line);
}

fm::Status Store::open(const std::string& seedDir) {
  // Runs under the lock for the whole setup, including the seed import.
  std::lock_guard lock(mutex_);
  if (auto made = fm::files::makeDirectories(options_.dataDir + "/media/photos"); !made.ok())
    return made.error();
  if (auto made = fm::files::makeDirectories(options_.dataDir + "/media/seed"); !made.ok())
    return made.error();
  if (auto opened = db_.open(options_.dataDir + "/fishmap.sqlite"); !opened.ok()) return opened.error();
  db_.exec("PRAGMA journal_mode=WAL");
  db_.exec("PRAGMA synchronous=NORMAL");
  db_.exec("PRAGMA foreign_keys=ON");
  if (auto schema = createSchema(); !schema.ok()) return schema.error();

  // The 'seeded' meta row is written in the same transaction as the seed data, so a failed import
  // leaves no mark and is tried again on the next open.
  bool seeded = false;
  {
    Statement q(db_.handle(), "SELECT value FROM meta WHERE key = 'seeded'");
    seeded = q.step();
  }
  // An existing database is never seeded again, and an empty seedDir leaves a new database empty.
  if (!seeded && !seedDir.empty()) {
    if (auto imported = importSeed(seedDir); !imported.ok()) return imported.error();
  }
  // Rebuilt on every open, because media() serves only seed pictures whose names are listed here.
  Statement names(db_.handle(), "SELECT name FROM seed_media");
  while (names.step()) seedMedia_.insert(names.text(0));
  // Signing in with an unknown address still costs one digest, so the answer's timing does not
  // tell which addresses have accounts.
  dummyHash_ = hashPassword("fishmap-no-such-account", options_.passwordIterations);
  return fm::Ok{};
}

fm::Status Store::createSchema() { return db_.exec(kSchema); }

// All six seed files are read and parsed before the transaction starts, so one missing or
// malformed file stops the import before anything is written.
fm::Status Store::importSeed(const std::string& seedDir) {
  auto readJson = [&](const std::string& name) -> fm::Result<fm::Value> {
    auto text = fm::files::readText(seedDir + "/" + name);
    if (!text.ok()) return text.error();
    return fm::json::parse(*text);
  };
  auto places = readJson("places.json");
  auto members = readJson("members.json");
  auto accounts = readJson("accounts.json");
  auto notes = readJson("notifications.json");
  auto districts = readJson("districts.json");
  auto fields = readJson("type_fields.json");
  for (auto* r : {&places, &members, &accounts, &notes, &districts, &fields}) {
    if (!r->ok()) return fm::Error{"seed", 1, "seed file unreadable: " + r->error().description()};
  }

  Transaction tx(db_);
  if (!tx.begun()) return fm::Error{"sqlite", 3, db_.lastError()};
  bool ok = true;
  // A failed insert does not stop the import. It clears ok, and the import then returns before
  // commit.
  auto check = [&](Statement& s) {
    if (!s.run()) ok = false;
  };

  const fm::Value types = (*fields)["types"];
  for (std::size_t i = 0; i < types.count(); ++i) {
    const fm::Value t = types.at(i);
    Statement s(db_.handle(), "INSERT INTO place_types(id, name, pin, addable) VALUES(?, ?, ?, ?)");
    s.bind({t["id"].intValue(), std::string(t["name"].text()), std::string(t["pin"].text()),
            static_cast<std::int64_t>(t["addable"].boolValue())});
    check(s);
  }
  const fm::Value fieldList = (*fields)["locationsTypeFields"];
  for (std::size_t i = 0; i < fieldList.count(); ++i) {
    const fm::Value f = fieldList.at(i);
    Statement s(db_.handle(),
                "INSERT INTO type_fields(type_id, position, field_id, name, options) VALUES(?, ?, ?, ?, ?)");
    s.bind({f["type_id"].intValue(), f["position"].intValue(), f["id"].intValue(), std::string(f["name"].text()),
            std::string(f["options"].text())});
    check(s);
  }
  const fm::Value districtList = (*districts)["locationsDistricts"];
  for (std::size_t i = 0; i < districtList.count(); ++i) {
    const fm::Value d = districtList.at(i);
    Statement s(db_.handle(), "INSERT INTO districts(id, name) VALUES(?, ?)");
    s.bind({d["id"].intValue(), std::string(d["name"].text())});
    check(s);
  }

  // The fallback day is used when accounts.json has no readable "day". Every seeded row gets this
  // change day.
  const int seedDay = parseDay((*accounts)["day"].text()).value_or(20140415);
  std::set<std::string> media;
  std::string seedOrigin;
  auto noteOrigin = [&](const std::string& address) {
    const std::string path = mediaPath(address);
    if (seedOrigin.empty() && path != address && path.rfind("/media/", 0) == 0) {
      seedOrigin = address.substr(0, address.size() - path.size());
    }
    return path;
  };
  auto rememberMedia = [&](const fm::Value& list) {
    fm::Value out = fm::Value::newList();
    for (std::size_t i = 0; i < list.count(); ++i) {
      const std::string path = noteOrigin(std::string(list.at(i).text()));
      // 12 is the length of "/media/seed/", so only the file name is recorded for seed_media.
      if (path.rfind("/media/seed/", 0) == 0) media.insert(path.substr(12));
      out.append(path);
    }
    return out;
  };

  // Members: the public record from members.json, the account from accounts.json.
  const fm::Value users = (*members)["users"];
  const fm::Value accountList = (*accounts)["accounts"];
  std::map<std::int64_t, fm::Value> accountById;
  for (std::size_t i = 0; i < accountList.count(); ++i)
    accountById[accountList.at(i)["id"].intValue()] = accountList.at(i);
  std::map<std::int64_t, std::int64_t> ownerOfPlace;
  for (std::size_t i = 0; i < users.count(); ++i) {
    fm::Value doc = users.at(i).deepCopy();
    const std::int64_t id = doc["id"].intValue();
    // operator[] returns an empty value for an id with no account. A member without an account
    // fails the whole import.
    const fm::Value account = accountById[id];
    if (account.isNothing()) {
      ok = false;
      break;
    }
    doc.set("images", rememberMedia(doc["images"]));
    doc.set("largeimages", rememberMedia(doc["largeimages"]));
    doc.set("movies", rememberMedia(doc["movies"]));
    const std::string profile = noteOrigin(std::string(doc["profile_image"].text()));
    if (profile.rfind("/media/seed/", 0) == 0) media.insert(profile.substr(12));
    doc.set("profile_image", profile);
    const fm::Value placeIds = doc["locatii"];
    // A place's owner comes from the member records' "locatii" lists. If two members list the same
    // place, the later one wins.
    for (std::size_t k = 0; k < placeIds.count(); ++k) ownerOfPlace[placeIds.at(k).intValue()] = id;
    Statement s(
        db_.handle(),
        "INSERT INTO members(id, email, method, password, confirmed, confirm_hash, first_name, last_name,"
        " changed_day, doc) VALUES(?, ?, ?, ?, ?, NULL, ?, ?, ?, ?)");
    s.bind({id, std::string(account["email"].text()), std::string(account["method"].text()), std::string(account["password"].text()),
            static_cast<std::int64_t>(account["confirmed"].boolValue()), std::string(account["first_name"].text()),
            std::string(account["last_name"].text()), static_cast<std::int64_t>(seedDay), fm::json::write(doc)});
    check(s);
  }

  const fm::Value locations = (*places)["locations"];
  std::map<std::string, std::int64_t> typeIdByName;
  for (std::size_t i = 0; i < types.count(); ++i)
    typeIdByName[std::string(types.at(i)["name"].text())] = types.at(i)["id"].intValue();
  for (std::size_t i = 0; i < locations.count(); ++i) {
    fm::Value doc = locations.at(i).deepCopy();
    const std::int64_t id = doc["id"].intValue();
    doc.set("images", rememberMedia(doc["images"]));
    doc.set("largeimages", rememberMedia(doc["largeimages"]));
    doc.set("movies", rememberMedia(doc["movies"]));
    const auto owner = ownerOfPlace.find(id);
    Statement s(db_.handle(),
                "INSERT INTO places(id, owner_id, type_id, changed_day, doc) VALUES(?, ?, ?, ?, ?)");
    // Places that no member lists are stored without an owner. A type name that is not in
    // type_fields.json gets 0 from the map.
    s.bind({id, owner == ownerOfPlace.end() ? SqlValue(nullptr) : SqlValue(owner->second),
            typeIdByName[std::string(doc["type_name"].text())], static_cast<std::int64_t>(seedDay), fm::json::write(doc)});
    check(s);
  }

  const fm::Value noteList = (*notes)["notifications"];
  for (std::size_t i = 0; i < noteList.count(); ++i) {
    const fm::Value n = noteList.at(i);
    Statement s(db_.handle(),
                "INSERT INTO notifications(id, member_id, type, day, value) VALUES(?, ?, ?, ?, ?)");
    s.bind({n["id"].intValue(), n["member_id"].intValue(), std::string(n["type"].text()),
            static_cast<std::int64_t>(parseDay(std::string(n["date"].text())).value_or(seedDay)), std::string(n["value"].text())});
    check(s);
  }
  for (const std::string& name : media) {
    // OR IGNORE, because the set already removes duplicates and a name already in the table is not
    // an error.
    Statement s(db_.handle(), "INSERT OR IGNORE INTO seed_media(name) VALUES(?)");
    s.bind({name});
    check(s);
  }
  Statement mark(db_.handle(), "INSERT INTO meta(key, value) VALUES('seeded', ?)");
  mark.bind({std::to_string(now())});
  check(mark);
  // public_base is written only when the seed contained absolute picture addresses.
  if (!seedOrigin.empty() && !setMeta("public_base", seedOrigin)) ok = false;
  if (!ok) return fm::Error{"seed", 2, "seed data could not be stored: " + db_.lastError()};
  if (!tx.commit()) return fm::Error{"sqlite", 4, db_.lastError()};
  log("Baza de date a fost creată din datele inițiale (" + std::to_string(locations.count()) + " locații, " +
      std::to_string(users.count()) + " membri).");
  return fm::Ok{};
}

// Expects the caller to hold the lock. A missing key gives an empty string.
std::string Store::meta(const std::string& key) {
  Statement q(db_.handle(), "SELECT value FROM meta WHERE key = ?");
  q.bind({key});
  return q.step() ? q.text(0) : std::string();
}

// Inserts the key, or overwrites its value if it already exists.
bool Store::setMeta(const std::string& key, const std::string& value) {
  Statement s(
      db_.handle(),
      "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  s.bind({key, value});
  return s.run();
}

void Store::setPublicBase(std::string base) {
  std::lock_guard lock(mutex_);
  base_ = std::move(base);
  // The origin in use is compared with the one stored. When they match, nothing is written.
  const std::string previous = meta("public_base");
  if (previous == base_) return;
  Transaction tx(db_);
  if (!tx.begun()) return;
  const std::int64_t day = today();
  // These statements only match rows whose document contains a quoted local address, which are the
  // rows whose sent text depends on base_.
  Statement places(
      db_.handle(),
      "UPDATE places SET changed_day = ? WHERE instr(doc, '\"/media/') > 0 OR instr(doc, '\"/v/') > 0");
  places.bind({day});
  Statement members(
      db_.handle(),
      "UPDATE members SET changed_day = ? WHERE instr(doc, '\"/media/') > 0 OR instr(doc, '\"/v/') > 0");
  members.bind({day});
  // The first start over a seed without absolute addresses has nothing to correct.
  const bool changed = !previous.empty();
  // Marking the rows and saving the new origin happen in one transaction. Clients that ask for
  // changes since an earlier day then receive these rows again with the new addresses.
  if ((changed && (!places.run() || !members.run())) || !setMeta("public_base", base_) || !tx.commit()) {
    log("Adresele fotografiilor nu au putut fi actualizate: " + db_.lastError());
    return;
  }
  if (changed)
    log("Fotografiile sunt servite acum la " + base_ + "; locațiile cu fotografii vor fi retrimise.");
}

Reply Store::listReply(const char* table, const char* condition, int firstDay, const char* key,
                       fm::Value (Store::*shape)(const fm::Value&) const) {
  // A batch is read under the lock and written out after it, so a client taking the reply
  // slowly holds nobody up. Each batch walks the table in id order from where the last one
  // stopped ("+" keeps the change-day index out of it: through that index every batch would
  // sort every changed row again). Rows are taken by id, so a row changed meanwhile is sent at most
  // once; its change day brings it to the next update anyway.
  constexpr int kBatch = 64;
  struct Cursor {
    std::int64_t lastId = 0;
    bool started = false;
    bool any = false;
  };
  // Shared so that every call of the stream function continues from the same position.
  auto cursor = std::make_shared<Cursor>();
  // condition is placed between the change-day test and the id test, so it must be a complete "AND
  // ..." clause or empty.
  const std::string sql = std::string("SELECT id, doc FROM ") + table + " WHERE +changed_day >= ?" + condition +
                          " AND id > ? ORDER BY id LIMIT " + std::to_string(kBatch);
  const std::string opening = fm::json::write(fm::Value::dict({{"valid", true}, {key, fm::Value::newList()}}));
  Reply reply;
  reply.stream = [this, cursor, sql, opening, firstDay, shape](std::string& out) {
    if (!cursor->started) {
      // The opening of {"valid":true,"<key>":[]} up to its list's "[".
      out.append(opening, 0, opening.size() - 2);
      cursor->started = true;
    }
    std::vector<std::pair<std::int64_t, std::string>> rows;
    {
      std::lock_guard lock(mutex_);
      Statement q(db_.handle(), sql);
      q.bind({static_cast<std::int64_t>(firstDay), cursor->lastId});
      while (q.step()) rows.emplace_back(q.integer(0), q.text(1));
      // A read error ends the stream as failed. The rows already written stay in the output.
      if (q.failed()) return StreamStep::Failed;
    }
    // The shape function tells whether rows are members, and so whether profile_image is required
    // on the fast path.
    const bool member = shape == &Store::publicMember;
    for (const auto& [id, text] : rows) {
      // The cursor moves past every row read, including ones skipped below, so a row that cannot
      // be parsed is dropped instead of being read again.
      cursor->lastId = id;
      // A document of the usual shape is made public as text; any other through a parse.
      std::optional<std::string> written = publicDocumentText(text, base_, member);
      if (!written) {
        auto doc = fm::json::parse(text);
        if (!doc.ok()) continue;
        written = fm::json::write((this->*shape)(*doc));
      }
      if (cursor->any) out += ',';
      cursor->any = true;
      out += *written;
    }
    // A full batch may be followed by more rows. If none follow, the next call writes no rows and
    // then closes the list.
    if (rows.size() == static_cast<std::size_t>(kBatch)) return StreamStep::More;
    out += "]}";
    return StreamStep::Done;
  };
  return reply;
}

std::string Store::absolute(const std::string& address) const {
  // Only bare local paths get the origin. Outside addresses and empty strings are returned
  // unchanged.
  if (isLocalPath(address)) return base_ + address;
  return address;
}

fm::Value Store::publicPlace(const fm::Value& doc) const {
  // Only the three picture lists are rebuilt with absolute addresses. Every other field is copied
  // as it is.
  fm::Value out = doc.deepCopy();
  for (const char* key : {"images", "largeimages", "movies"}) {
    fm::Value list = fm::Value::newList();
    const fm::Value src = doc[key];
    for (std::size_t i = 0; i < src.count(); ++i) list.append(absolute(std::string(src.at(i).text())));
    out.set(key, list);
  }
  return out;
}

fm::Value Store::publicMember(const fm::Value& doc) const {
  fm::Value out = publicPlace(doc);
  const std::string profile(doc["profile_image"].text());
  // An empty profile_image stays empty instead of becoming the bare origin.
  out.set("profile_image", profile.empty() ? std::string() : absolute(profile));
  return out;
}

std::optional<fm::Value> Store::loadPlace(std::int64_t id, std::int64_t* owner) {
  Statement q(db_.handle(), "SELECT doc, owner_id FROM places WHERE id = ?");
  q.bind({id});
  if (!q.step()) return std::nullopt;
  auto doc = fm::json::parse(q.text(0));
  if (!doc.ok()) return std::nullopt;
  // An owner of 0 means no owner. owner may be null when the caller does not need it.
  if (owner) *owner = q.isNull(1) ? 0 : q.integer(1);
  return *doc;
}

// Moving changed_day to today puts the place into the next update that clients request.
bool Store::savePlace(std::int64_t id, const fm::Value& doc) {
  Statement s(db_.handle(), "UPDATE places SET doc = ?, changed_day = ? WHERE id = ?");
  s.bind({fm::json::write(doc), static_cast<std::int64_t>(today()), id});
  return s.run();
}

std::optional<Store::Account> Store::accountById(std::int64_t id) {
  Statement q(
      db_.handle(),
      "SELECT id, email, method, password, confirmed, first_name, last_name, doc FROM members WHERE id = ?");
  q.bind({id});
  if (!q.step()) return std::nullopt;
  // The Account fields are in a different order from the SELECT columns: confirmed (column 4)
  // comes after first and last name (5 and 6).
  Account a{q.integer(0), q.text(1), q.text(2), q.text(3), q.text(5), q.text(6), q.integer(4) != 0, {}};
  auto doc = fm::json::parse(q.text(7));
  // A member whose stored document cannot be parsed is treated as not existing.
  if (!doc.ok()) return std::nullopt;
  a.doc = *doc;
  return a;
}

std::optional<Store::Account> Store::accountByEmail(const std::string& email) {
  // The email column is declared COLLATE NOCASE, so the lookup ignores ASCII case.
  Statement q(db_.handle(), "SELECT id FROM members WHERE email = ?");
  q.bind({email});
  if (!q.step()) return std::nullopt;
  return accountById(q.integer(0));
}

bool Store::saveMemberDoc(std::int64_t id, const fm::Value& doc) {
  Statement s(db_.handle(), "UPDATE members SET doc = ?, changed_day = ? WHERE id = ?");
  s.bind({fm::json::write(doc), static_cast<std::int64_t>(today()), id});
  return s.run();
}

fm::Value Store::userRecord(const Account& account) const {
  // The public member document plus the private account fields, wrapped in a one-element list.
  fm::Value member = publicMember(account.doc);
  member.set("email", account.email);
  member.set("first_name", account.firstName);
  member.set("last_name", account.lastName);
  return fm::Value::list({member});
}

bool Store::addNotification(std::int64_t memberId, const std::string& type, std::int64_t placeId,
                            const std::string& placeName, const Account& actor) {
  // Returns true without writing when there is nobody to notify or when members act on their own
  // places, so callers do not treat this as a failure.
  if (memberId <= 0 || memberId == actor.id) return true;
  const fm::Value value = fm::Value::dict({{"location_id", placeId},
                                           {"location_name", placeName},
                                           {"first_name", actor.firstName},
                                           {"last_name", actor.lastName}});
  Statement s(db_.handle(), "INSERT INTO notifications(member_id, type, day, value) VALUES(?, ?, ?, ?)");
  s.bind({memberId, type, static_cast<std::int64_t>(today()), fm::json::write(value)});
  return s.run();
}

std::optional<std::vector<std::uint8_t>> Store::media(const std::string& folder, const std::string& name) {
  // The name is checked before any path is built, so it cannot reach outside the media folders.
  if (!safeFileName(name)) return std::nullopt;
  if (folder == "photos") {
    auto bytes = fm::files::read(options_.dataDir + "/media/photos/" + name);
    if (!bytes.ok()) return std::nullopt;
    return *bytes;
  }
  if (folder != "seed") return std::nullopt;
  {
    std::lock_guard lock(mutex_);
    // Only names recorded from the seed are drawn. Any other name in the seed folder is refused.
    if (!seedMedia_.count(name)) return std::nullopt;
  }
  const std::string path = options_.dataDir + "/media/seed/" + name;
  // A picture drawn by an earlier request is read back from disk.
  if (auto cached = fm::files::read(path); cached.ok()) return *cached;
  // Drawn on first request and kept: thumbnails ("_t"), large photos, and member portraits.
  const std::uint32_t seed = nameSeed(name);
  Picture picture;
  if (name.rfind("membru", 0) == 0) {
    picture = drawPortrait(seed, 200, 200);
  } else {
    // A name ending in "_t.png" is a thumbnail. "lac_t.png" is drawn from the seed of "lac.png"
    // and then scaled down, so it shows the same scene.
    const bool thumb = name.size() > 6 && name.compare(name.size() - 6, 6, "_t.png") == 0;
    // A thumbnail shows the same scene as its large photo.
    const std::string large = thumb ? name.substr(0, name.size() - 6) + ".png" : name;
    picture = drawLandscape(nameSeed(large), 480, 320);
    if (thumb) picture = fitWithin(picture, 146, 116);
  }
  std::vector<std::uint8_t> png = encodePng(picture);
  // A picture that could not be encoded is reported as missing and is not written to disk.
  if (png.empty()) return std::nullopt;
  fm::files::writeAtomically(path, png);
  return png;
}

std::vector<std::string> Store::confirmationLinks() const {
  // Returns a copy taken under the lock, so the caller can keep it while other threads change the
  // list.
  std::lock_guard lock(mutex_);
  return links_;
}

}  // namespace fishmap::server
