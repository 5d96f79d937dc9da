#include "server/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <set>

#include "platform/foundation/json.h"
#include "server/form_body.h"
#include "server/http_server.h"
#include "server/passwords.h"
#include "server/store.h"
#include "server/video_service.h"

namespace fishmap::server {

namespace {

using Handler = Reply (Store::*)(const FormBody&);

struct Route {
  const char* path;
  Handler handler;
  std::set<std::string, std::less<>> required;
  std::set<std::string, std::less<>> optional;
};

const std::vector<Route>& routes() {
  static const std::vector<Route> table = {
      {"/mobileApi/locations/getAllLocations", &Store::places, {"date"}, {}},
      {"/mobileApi/users/getAllUsers", &Store::members, {"date"}, {}},
      {"/mobileApi/users/userLogin", &Store::signIn, {"email", "password"}, {}},
      {"/mobileApi/users/userFacebookLogin", &Store::socialSignIn, {"email", "password"}, {}},
      {"/mobileApi/users/addUser",
       &Store::signUp,
       {"email", "password", "firstname", "lastname", "method"},
       {}},
      {"/mobileApi/users/addFacebookUser",
       &Store::socialSignUp,
       {"email", "password", "firstname", "lastname", "username", "facebookid", "timezone"},
       {}},
      {"/mobileApi/comments/addComment",
       &Store::addComment,
       {"locationid", "userid", "comment", "source"},
       {}},
      {"/mobileApi/images/addImageDecode",
       &Store::addPhoto,
       {"locationid", "userid", "image", "imagename"},
       {}},
      {"/mobileApi/locations/addLocation",
       &Store::addPlace,
       {"userId", "locationName", "locationDescription", "locationGpsLat", "locationGpsLong",
        "locationTypeId", "locationDistrictId", "locationZoomLevel", "locationRequireDate",
        "locationStopDate", "locationFields"},
       {}},
      {"/mobileApi/locations/getAllLocationTypeFields", &Store::typeFields, {"typeId"}, {}},
      // Asked both with the member's id as "userId" and as "uid".
      {"/mobileApi/locations/getAllLocationDistricts", &Store::districts, {"date"}, {"userId", "uid"}},
      {"/mobileApi/users/getUserNotifications", &Store::notifications, {"uid", "date"}, {}},
  };
  return table;
}

void sendJson(httplib::Response& res, int status, const fm::Value& body) {
  res.status = status;
  res.set_content(fm::json::write(body), "application/json; charset=utf-8");
}

const char* reasonFor(int status) {
  switch (status) {
    case 400:
      return "Cerere invalidă.";
    case 401:
      return "Cheia API lipsește sau este greșită.";
    case 404:
      return "Adresa cerută nu există.";
    case 413:
      return "Cererea depășește dimensiunea maximă permisă.";
    case 414:
      return "Adresa cerută este prea lungă.";
    case 415:
      return "Conținutul trebuie trimis ca formular (application/x-www-form-urlencoded).";
    case 416:
      return "Intervalul cerut nu poate fi servit.";
    default:
      return "Eroare internă a serverului.";
  }
}

}  // namespace

std::string escapeForLog(std::string_view text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  auto escapeByte = [&out](unsigned char c) {
    out += "\\x";
    out += hex[c >> 4];
    out += hex[c & 15];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      escapeByte(c);
    } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // C1 controls (U+0080 to U+009F), which some terminals act on.
      escapeByte(c);
      escapeByte(static_cast<unsigned char>(text[++i]));
    } else if (c == 0xe2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(text[i + 2]) == 0xa8 || static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      // The Unicode line and paragraph separators.
      escapeByte(c);
      escapeByte(static_cast<unsigned char>(text[++i]));
      escapeByte(static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

Server::Server(Options options) : options_(std::move(options)) {}

Server::~Server() { stop(); }

std::string Server::baseUrl() const {
  const std::string host = options_.host == "0.0.0.0" ? std::string("127.0.0.1") : options_.host;
  return "http://" + host + ":" + std::to_string(port_);
}

void Server::writeLog(const std::string& text) const {
  // Paths and fields come from clients: a line break in them must not start a line of its own.
  const std::string line = escapeForLog(text);
  if (options_.log) {
    options_.log(line);
    return;
  }
  static std::mutex outputMutex;
  std::lock_guard lock(outputMutex);
  std::cerr << line << std::endl;
}

std::vector<std::string> Server::confirmationLinks() const {
  return store_ ? store_->confirmationLinks() : std::vector<std::string>{};
}

fm::Status Server::start() {
  if (http_) return fm::Error{"server", 1, "already started"};
  if (options_.apiToken.empty()) return fm::Error{"server", 2, "no api token configured"};
  if (options_.dataDir.empty()) return fm::Error{"server", 3, "no data folder given"};
  StoreOptions storeOptions;
  storeOptions.dataDir = options_.dataDir;
  storeOptions.passwordIterations = options_.passwordIterations;
  storeOptions.socialPasswordMd5 = options_.socialPasswordMd5;
  storeOptions.log = [this](const std::string& line) { writeLog(line); };
  store_ = std::make_unique<Store>(std::move(storeOptions));
  if (auto opened = store_->open(options_.seedDir); !opened.ok()) {
    store_.reset();
    return opened.error();
  }

  http_ = std::make_unique<HttpServer>(options_.connections);
  http_->set_payload_max_length(options_.maxBodyBytes);
  installRoutes();
  // The library listens with a backlog of 5; a burst of clients connecting at once would see
  // some connections reset. The listening socket is remembered here and its backlog raised.
  // Only SO_REUSEADDR: with the library's SO_REUSEPORT a second server (a stale one from an
  // earlier run) could bind the same port and silently take half of the requests.
  int listenSocket = -1;
  http_->set_socket_options([&listenSocket](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    listenSocket = sock;
  });

  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
  } else {
    port_ = http_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0) {
    http_.reset();
    store_.reset();
    port_ = 0;
    return fm::Error{"server", 4, "cannot listen on " + options_.host + ":" + std::to_string(options_.port)};
  }
  http_->set_socket_options([](socket_t) {});
  if (listenSocket >= 0) ::listen(listenSocket, SOMAXCONN);
  store_->setPublicBase(baseUrl());
  auto loopEnded = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, loopEnded] {
    http_->listen_after_bind();
    *loopEnded = true;
  });
  // A stop() that comes before the listening loop runs would be lost (the library only stops a
  // running loop) and the join in stop() would wait forever: return once it runs.
  while (!http_->is_running() && !*loopEnded) std::this_thread::yield();
  return fm::Ok{};
}

void Server::stop() {
  if (http_) http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
  store_.reset();
}

void Server::installRoutes() {
  Store* store = store_.get();
  const std::string token = options_.apiToken;
  const std::size_t limit = options_.maxBodyBytes;
  const auto stub = options_.stub;

  // Bodies are read through a content reader: the library's own reading refuses form bodies
  // above a few kilobytes, far less than a photo. The size limit still applies (413): the
  // library checks a declared length, and a chunked body is cut off here once it passes it.
  auto handleForm = [store, token, limit, stub](const Route& route, const httplib::Request& req,
                                          httplib::Response& res, const httplib::ContentReader& reader) {
    std::string body;
    bool tooLarge = false;
    const bool read = reader([&body, &tooLarge, limit](const char* data, std::size_t length) {
      if (length > limit - body.size()) {
        tooLarge = true;
        return false;
      }
      body.append(data, length);
      return true;
    });
    if (!read || tooLarge) {
      const int status = tooLarge || res.status == 413 ? 413 : 400;
      sendJson(res, status, refusal(reasonFor(status)));
      return;
    }
    std::string lowered = req.get_header_value("Content-Type");
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered.rfind("application/x-www-form-urlencoded", 0) != 0) {
      sendJson(res, 415, refusal(reasonFor(415)));
      return;
    }
    const FormParse parsed = parseFormBody(body);
    if (!parsed.body) {
      sendJson(res, 400, refusal(parsed.error));
      return;
    }
    const FormBody& form = *parsed.body;
    // The token first: a caller without it learns nothing about the other fields.
    if (!form.has("apitoken") || !constantTimeEquals(form.get("apitoken"), token)) {
      sendJson(res, 401, refusal(reasonFor(401)));
      return;
    }
    if (stub) {
      if (auto stubbed = stub(route.path, body)) {
        res.status = stubbed->status;
        res.set_content(stubbed->body, stubbed->contentType.c_str());
        return;
      }
    }
    for (const auto& [key, value] : form.fields) {
      if (key == "apitoken") continue;
      if (!route.required.count(key) && !route.optional.count(key)) {
        sendJson(res, 400, refusal("Câmpul „" + key + "” nu este cunoscut pentru această cerere."));
        return;
      }
    }
    for (const std::string& key : route.required) {
      if (!form.has(key)) {
        sendJson(res, 400, refusal("Lipsește câmpul „" + key + "”."));
        return;
      }
    }
    const Reply reply = (store->*route.handler)(form);
    sendJson(res, reply.status, reply.body);
  };

  for (const Route& route : routes()) {
    http_->Post(route.path, [handleForm, &route](const httplib::Request& req, httplib::Response& res,
                                                 const httplib::ContentReader& reader) {
      handleForm(route, req, res, reader);
    });
  }
  // The add-place request names its path in the query of "/index.php".
  http_->Post("/index.php", [handleForm](const httplib::Request& req, httplib::Response& res,
                                         const httplib::ContentReader& reader) {
    static const std::string expected = "/index.php?/mobileApi/locations/addLocation";
    if (req.target != expected) {
      reader([](const char*, std::size_t) { return true; });
      sendJson(res, 404, refusal(reasonFor(404)));
      return;
    }
    for (const Route& route : routes()) {
      if (std::string_view(route.path) == "/mobileApi/locations/addLocation")
        handleForm(route, req, res, reader);
    }
  });

  http_->Get("/mobileApi/users/confirmAccount", [store](const httplib::Request& req, httplib::Response& res) {
    const Reply reply = store->confirm(req.get_param_value("token"));
    sendJson(res, reply.status, reply.body);
  });
  // Pictures: only names made of letters, digits and underscores, so no request reaches
  // outside the media folders.
  http_->Get(R"(/media/(photos|seed)/([A-Za-z0-9_]{1,64}\.png))",
             [store](const httplib::Request& req, httplib::Response& res) {
               auto bytes = store->media(req.matches[1].str(), req.matches[2].str());
               if (!bytes) {
                 sendJson(res, 404, refusal("Imaginea nu există."));
                 return;
               }
               res.status = 200;
               res.set_content(std::string(bytes->begin(), bytes->end()), "image/png");
             });

  // The video service's stand-in: stills by video id and the player interface.
  http_->Get(R"(/vi/([A-Za-z0-9_-]{1,64})/1\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1].str();
    const auto jpeg = validVideoId(id) ? videoThumbnailJpeg(id) : std::vector<std::uint8_t>{};
    if (jpeg.empty()) {
      sendJson(res, 404, refusal("Imaginea nu există."));
      return;
    }
    res.status = 200;
    res.set_content(std::string(jpeg.begin(), jpeg.end()), "image/jpeg");
  });
  http_->Get("/player_api", [](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_content(playerInterfaceScript(), "text/javascript; charset=utf-8");
  });

  http_->set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    sendJson(res, res.status, refusal(reasonFor(res.status)));
  });
  http_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    sendJson(res, 500, refusal(reasonFor(500)));
  });
  // One line per request: method, path and status; never the body, which holds the token.
  // Written just before the answer goes out (not after, as a logger would), so a client that
  // has its answer finds the request in the log.
  http_->onAnswer([this](const httplib::Request& req, const httplib::Response& res) {
    writeLog(req.method + " " + req.path + " " + std::to_string(res.status));
  });
}

}  // namespace fishmap::server
