/*
 * Shared helpers for the server tests. They build form bodies, keep per-test temporary folders
 * that a gtest listener removes afterwards, write a small seed, and turn client replies into
 * HttpResult. ServerTest's SetUp makes fresh seed and data folders, writes the small seed into
 * them and only then starts the in-process server; post(), get() and the account helper talk to it
 * over loopback. RawConnection and the byte helpers build HTTP by hand. ServerProcess runs the
 * server executable as a child, learns its port from the first line of its output and reads its
 * memory from /proc.
 */
#include "tests/server/server_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "server/passwords.h"

namespace fishmap::server::testing {

// Keys are copied without escaping. In values, A-Z, a-z, 0-9 and "*-._" stay as they are, a space
// becomes '+', and every other byte becomes %XX in upper-case hex. For example, "a b&c" becomes
// "a+b%26c", and each byte of a UTF-8 letter is escaped on its own. Fields are joined with '&',
// and an empty list gives an empty string.
std::string formEncode(const Fields& fields) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const auto& [key, value] : fields) {
    if (!out.empty()) out += '&';
    out += key;
    out += '=';
    for (unsigned char c : value) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
          c == '-' || c == '.' || c == '_') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        // High nibble first, then low nibble: '&' (0x26) gives '2' then '6'.
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
  }
  return out;
}

// The token is appended last. If a token is already present, it stays and the body then carries
// two.
Fields withToken(Fields fields) {
  fields.emplace_back("apitoken", kToken);
  return fields;
}

namespace {

// The process id keeps two runs of the suite on one machine (two checkouts) out of each other's
// folders: a test's folder is emptied when the test starts.
std::string testsFolder() { return ::testing::TempDir() + "fishmap-server-tests-" + std::to_string(::getpid()); }

// With no test info, as outside a running test, this is the shared per-process folder. Otherwise
// it is that folder plus "suite.test/".
std::string testFolder(const ::testing::TestInfo* info) {
  std::string base = testsFolder() + "/";
  if (info) base += std::string(info->test_suite_name()) + "." + info->name() + "/";
  return base;
}

// Removes a test's folders once it has ended (its servers stopped and gone).
class FolderCleaner : public ::testing::EmptyTestEventListener {
  // Removes the folder of the test that just ended. Errors go into ec and are ignored.
  void OnTestEnd(const ::testing::TestInfo& info) override {
    std::error_code ec;
    std::filesystem::remove_all(testFolder(&info), ec);
  }
  // remove(), not remove_all(): the per-process folder goes only if it is already empty, that is,
  // once every test's folder is gone.
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    std::error_code ec;
    std::filesystem::remove(testsFolder(), ec);
  }
};

}  // namespace

// The static initializer runs once and registers the cleaner; gtest's listener list takes
// ownership of it. Any earlier folder of the same name in this test is deleted and recreated
// empty. The throwing filesystem overloads are used, so a failure throws.
std::string freshFolder(const std::string& name) {
  static const bool cleaning = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FolderCleaner);
    return true;
  }();
  (void)cleaning;
  const std::string base = testFolder(::testing::UnitTest::GetInstance()->current_test_info());
  std::filesystem::path path = base + name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path.string();
}

void writeSmallSeed(const std::string& dir, const std::string& origin) {
  auto write = [&](const std::string& name, const fm::Value& value) {
    ASSERT_TRUE(
        fm::files::writeAtomically(dir + "/" + name, fm::json::write(value, fm::json::Style::Pretty)).ok());
  };
  // Each large picture name is the thumbnail name without its last 6 characters, plus ".png". For
  // example, ".../loc1_0_t.png" becomes ".../loc1_0.png".
  auto place = [&origin](long long id, const std::string& name, fm::Value images, fm::Value comments) {
    fm::Value larges = fm::Value::newList();
    for (std::size_t i = 0; i < images.count(); ++i) {
      std::string s = std::string(images.at(i).text());
      larges.append(s.substr(0, s.size() - 6) + ".png");
    }
    return fm::Value::dict(
        {{"id", id},
         {"name", name},
         {"type_name", "Locuri de pescuit"},
         {"pin", "pin_1"},
         {"gps_lat", "45.170000"},
         {"gps_long", "29.380000"},
         {"zoom", 9},
         {"views", 12},
         {"informatii_generale", "Loc bun de pescuit la crap."},
         {"informatii_specifice", fm::Value::dict({{"Judet", "Tulcea"}, {"Pesti", "Crap, Șalău"}})},
         {"images", images},
         {"largeimages", larges},
         // The place with pictures has its video on the server's stand-in of the video service;
         // a link elsewhere is kept as it is.
         {"movies", fm::Value::list({images.count() ? origin + "/v/abcdefghijk"
                                                    : "http://www.youtube.com/v/abcdefghijk"})},
         {"last_comments", comments}});
  };
  // Three places of one type. Only place 1 has a picture and a comment; places 2 and 3 have
  // neither.
  write(
      "places.json",
      fm::Value::dict({{"locations",
                        fm::Value::list({
                            place(1, "Lacul Fortuna", fm::Value::list({origin + "/media/seed/loc1_0_t.png"}),
                                  fm::Value::list({fm::Value::dict({{"comment", "Știucă frumoasă la năluci."},
                                                                    {"first_name", "Ion"},
                                                                    {"last_name", "Popescu"}})})),
                            place(2, "Canalul Mila 23", fm::Value::newList(), fm::Value::newList()),
                            place(3, "Lacul Gorgova", fm::Value::newList(), fm::Value::newList()),
                        })}}));
  // numberofpictures is 0 to agree with the empty "images" list, the same rule the shipped-seed
  // test checks.
  auto member = [&origin](long long id, const std::string& nume, fm::Value places) {
    return fm::Value::dict({{"id", id},
                            {"nume", nume},
                            {"username", "u" + std::to_string(id)},
                            {"facebook_id", ""},
                            {"data_inregistrare", "1397520000"},
                            {"profile_image", origin + "/media/seed/membru" + std::to_string(id) + ".png"},
                            {"numberofcomments", 1},
                            {"numberofpictures", 0},
                            {"numberofmovies", 0},
                            {"locatii", places},
                            {"images", fm::Value::newList()},
                            {"largeimages", fm::Value::newList()},
                            {"movies", fm::Value::newList()},
                            {"medalii", fm::Value::list({"medalie_aur"})}});
  };
  // Member 1 lists places 1 and 2, member 2 lists place 3, so every listed id exists among the
  // places.
  write("members.json",
        fm::Value::dict({{"users", fm::Value::list({member(1, "Ion Popescu", fm::Value::list({1, 2})),
                                                    member(2, "Elena Stănescu", fm::Value::list({3}))})}}));
  // The "app" account's hash is made with 1000 iterations, the same count as the fixture's default
  // passwordIterations_. The other account has an empty password.
  write("accounts.json",
        fm::Value::dict({{"day", std::to_string(kSeedDay)},
                         {"accounts", fm::Value::list({
                                          fm::Value::dict({{"id", 1},
                                                           {"email", "ion.popescu@example.com"},
                                                           {"first_name", "Ion"},
                                                           {"last_name", "Popescu"},
                                                           {"method", "app"},
                                                           {"confirmed", true},
                                                           {"password", hashPassword(kSeedPassword, 1000)}}),
                                          fm::Value::dict({{"id", 2},
                                                           {"email", "elena.stanescu@example.com"},
                                                           {"first_name", "Elena"},
                                                           {"last_name", "Stănescu"},
                                                           {"method", "facebook"},
                                                           {"confirmed", true},
                                                           {"password", ""}}),
                                      })}}));
  // The notification's value is serialised to a JSON string, matching the shape the shipped seed
  // uses and parses twice.
  auto note = [](long long id, long long member, const std::string& type, const std::string& date) {
    const fm::Value value = fm::Value::dict({{"location_id", 1},
                                             {"location_name", "Lacul Fortuna"},
                                             {"first_name", "Elena"},
                                             {"last_name", "Stănescu"}});
    return fm::Value::dict({{"id", id},
                            {"member_id", member},
                            {"type", type},
                            {"date", date},
                            {"value", fm::json::write(value)}});
  };
  // Member 1 gets three notifications of different kinds and dates, and member 2 gets one.
  write("notifications.json",
        fm::Value::dict(
            {{"notifications",
              fm::Value::list({note(1, 1, "comment", "20140101"), note(2, 1, "like", "20200101"),
                               note(3, 1, "video", "20150101"), note(4, 2, "image", "20200101")})}}));
  write("districts.json",
        fm::Value::dict({{"locationsDistricts",
                          fm::Value::list({fm::Value::dict({{"id", 1}, {"name", "Alba"}}),
                                           fm::Value::dict({{"id", 2}, {"name", "Tulcea"}}),
                                           fm::Value::dict({{"id", 3}, {"name", "București"}})})}}));
  auto field = [](long long number, const std::string& name, long long position, const std::string& options) {
    return fm::Value::dict(
        {{"type_id", 2}, {"id", number}, {"name", name}, {"position", position}, {"options", options}});
  };
  // Two types are listed, but field definitions exist only for type 2. Their options are
  // comma-separated with no spaces.
  write("type_fields.json",
        fm::Value::dict(
            {{"types",
              fm::Value::list(
                  {fm::Value::dict(
                       {{"id", 2}, {"name", "Locuri de pescuit"}, {"pin", "pin_1"}, {"addable", true}}),
                   fm::Value::dict({{"id", 24},
                                    {"name", "Salvati Dunarea si Delta"},
                                    {"pin", "pin_25"},
                                    {"addable", false}})})},
             {"locationsTypeFields",
              fm::Value::list({field(9, "Judet", 0, "Alba,Tulcea,București"), field(10, "Localitate", 1, ""),
                               field(11, "Pesti", 2, "Crap,Șalău,Știucă"), field(13, "Contact", 3, "")})}}));
}

// With no response, the result keeps status 0 and empty fields. json is filled only when the body
// parses.
HttpResult toResult(const httplib::Result& r) {
  HttpResult out;
  if (!r) return out;
  out.status = r->status;
  out.contentType = r->get_header_value("Content-Type");
  out.body = r->body;
  auto parsed = fm::json::parse(r->body);
  if (parsed.ok()) out.json = *parsed;
  return out;
}

// Order matters: the folders must exist and hold the seed before the server starts from them.
void ServerTest::SetUp() {
  seedDir_ = freshFolder("seed");
  dataDir_ = freshFolder("data");
  writeSmallSeed(seedDir_);
  startServer();
}

// Only stops the server. The Server object itself is freed when the fixture is destroyed.
void ServerTest::TearDown() {
  if (server_) server_->stop();
}

// A running server is stopped first, so a restart reuses the same data and seed folders. A failed
// ASSERT here returns only from this helper; the calling test keeps running, with the failure
// recorded.
void ServerTest::startServer(std::size_t maxBodyBytes, ConnectionLimits connections) {
  if (server_) server_->stop();
  Server::Options options;
  options.dataDir = dataDir_;
  options.seedDir = seedDir_;
  options.apiToken = kToken;
  options.socialPasswordMd5 = fm::crypto::md5Hex(kSocialPassword);
  options.passwordIterations = passwordIterations_;
  options.maxBodyBytes = maxBodyBytes;
  options.connections = connections;
  // The callback can be called from server threads, hence the mutex. It captures this, so it
  // relies on TearDown stopping the server before the fixture goes.
  options.log = [this](const std::string& line) {
    std::lock_guard lock(logMutex_);
    logLines_.push_back(line);
  };
  server_ = std::make_unique<Server>(options);
  auto started = server_->start();
  ASSERT_TRUE(started.ok()) << started.error().description();
  ASSERT_GT(server_->port(), 0);
}

HttpResult ServerTest::post(const std::string& path, const Fields& fields) {
  return postRaw(path, formEncode(fields));
}

HttpResult ServerTest::postRaw(const std::string& path, const std::string& body,
                               const std::string& contentType) {
  // A new client for each request, with a 10-second read timeout.
  httplib::Client client("127.0.0.1", server_->port());
  client.set_read_timeout(10, 0);
  return toResult(client.Post(path.c_str(), body, contentType.c_str()));
}

HttpResult ServerTest::get(const std::string& pathAndQuery) {
  httplib::Client client("127.0.0.1", server_->port());
  return toResult(client.Get(pathAndQuery.c_str()));
}

// Places are keyed by id, so a later entry with the same id replaces an earlier one.
std::map<long long, fm::Value> ServerTest::placesSince(const std::string& date) {
  std::map<long long, fm::Value> out;
  const HttpResult r = post("/mobileApi/locations/getAllLocations", withToken({{"date", date}}));
  EXPECT_EQ(r.status, 200);
  const fm::Value list = r.json["locations"];
  for (std::size_t i = 0; i < list.count(); ++i) out[list.at(i)["id"].intValue()] = list.at(i);
  return out;
}

// Counts the confirmation links before signing up, so exactly one new link must appear. Returns 0
// when it does not.
long long ServerTest::makeConfirmedAccount(const std::string& email, const std::string& password) {
  const std::size_t before = server_->confirmationLinks().size();
  const HttpResult r = post("/mobileApi/users/addUser", withToken({{"email", email},
                                                                   {"password", password},
                                                                   {"firstname", "Vasile"},
                                                                   {"lastname", "Pescaru"},
                                                                   {"method", "app"}}));
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.json["valid"].boolValue()) << r.body;
  const auto links = server_->confirmationLinks();
  EXPECT_EQ(links.size(), before + 1);
  if (links.size() != before + 1) return 0;
  const std::string link = links.back();
  const std::string pathAndQuery = link.substr(link.find('/', 7));
  EXPECT_EQ(get(pathAndQuery).status, 200);
  const HttpResult in =
      post("/mobileApi/users/userLogin", withToken({{"email", email}, {"password", password}}));
  EXPECT_TRUE(in.json["valid"].boolValue()) << in.body;
  // The id is read from the last element of the login reply's "user" value.
  return in.json["user"].last()["id"].intValue();
}

// When a source address is given, the socket is bound to it before connecting. If the address is
// bad or bind fails, the constructor returns with connected_ still false; the open socket is
// closed by the destructor.
RawConnection::RawConnection(int port, const char* from) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (fd_ >= 0 && from) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    if (::inet_pton(AF_INET, from, &source.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
      return;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // connected_ is true only when both socket() and connect() to the loopback port succeeded.
  connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// The soft limit is raised to wanted, capped at the hard limit. The final check fails the test
// when even the hard limit is lower than wanted.
void allowDescriptors(rlim_t wanted) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  ASSERT_GE(limit.rlim_cur, wanted) << "the system allows too few open files for this test";
}

// Searching again from at + 1 counts each status line once. The same text inside a body would also
// be counted.
std::size_t answersIn(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos; at = bytes.find("HTTP/1.1 ", at + 1))
    ++count;
  return count;
}

// A hex size line, then the bytes, then CRLF. For example, "hello" gives "5\r\nhello\r\n", and an
// empty string gives the terminating "0\r\n\r\n".
std::string chunk(const std::string& bytes) {
  char size[32];
  std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
  return size + bytes + "\r\n";
}

// Content-Length is the body's size in bytes, and the body follows the blank line directly.
std::string formPost(const std::string& path, const std::string& body) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Writes the seed and a settings file, then forks. The child's stdout goes into the pipe and its
// stderr to /dev/null, and it runs the executable with port 0. The parent reads one line from the
// pipe.
ServerProcess::ServerProcess() {
  const std::string seed = freshFolder("process-seed");
  const std::string data = freshFolder("process-data");
  writeSmallSeed(seed);
  const std::string settings = seed + "/settings.json";
  std::ofstream(settings) << R"({"apiToken": ")" << kToken << R"(", "socialAccountPassword": ")" << kSocialPassword
                          << R"("})";
  int out[2];
  // If the pipe fails, pid_ stays -1 and the destructor does nothing.
  if (::pipe(out) != 0) return;
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(FISHMAP_SERVER_EXECUTABLE, FISHMAP_SERVER_EXECUTABLE, "--port", "0", "--data", data.c_str(), "--seed",
            seed.c_str(), "--settings", settings.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  FILE* stream = ::fdopen(out[0], "r");
  char line[256] = {0};
  // fgets waits until the child writes its first line or closes its output. If exec fails,
  // _exit(127) closes the output, fgets returns null and port_ stays 0. A line of another form
  // also leaves port_ at 0.
  if (stream && std::fgets(line, sizeof line, stream)) std::sscanf(line, "listening on 127.0.0.1:%d", &port_);
  if (stream) std::fclose(stream);
}

// SIGTERM, then waitpid so the child is reaped before the object goes.
ServerProcess::~ServerProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

namespace {
// A matching line reads like "VmRSS:   20480 kB". stod skips the spaces and stops before "kB", and
// dividing by 1024 gives MiB, here 20.0. Returns -1 when the key is missing or the file cannot be
// read.
double statusMiB(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  }
  return -1;
}
}  // namespace

// VmRSS is the resident size now, and VmHWM below is its peak.
double ServerProcess::residentMiB() const { return statusMiB(pid_, "VmRSS"); }
double ServerProcess::peakMiB() const { return statusMiB(pid_, "VmHWM"); }

}  // namespace fishmap::server::testing
