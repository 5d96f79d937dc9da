#include "server/server.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <set>
#include <thread>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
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

HttpResponse json(int status, const fm::Value& body) {
  HttpResponse res;
  res.status = status;
  res.contentType = "application/json; charset=utf-8";
  res.body = fm::json::write(body);
  return res;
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
    case 503:
      return "Serverul este ocupat. Încercați din nou peste câteva clipe.";
    default:
      return "Eroare internă a serverului.";
  }
}

}  // namespace

Server::Server(Options options) : options_(std::move(options)) {}

Server::~Server() { stop(); }

std::string Server::baseUrl() const {
  const std::string host = options_.host == "0.0.0.0" ? std::string("127.0.0.1") : options_.host;
  return "http://" + host + ":" + std::to_string(port_);
}

void Server::writeLog(const std::string& text) const {
  // Paths and fields come from clients: a line break in them must not start a line of its own.
  const std::string line = fm::log::escaped(text);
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
  // A photo is decoded whole before it is scaled down: a few at once at most, so that many
  // uploads together cannot take the machine's memory.
  imageGate_ = std::make_unique<RequestGate>(kImagesAtOnce, std::chrono::seconds(20));
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 4, 16);
  http_ = std::make_unique<HttpServer>(options_.connections, options_.maxBodyBytes, workers, makeRoutes());
  auto bound = http_->listen(options_.host, options_.port);
  if (!bound.ok()) {
    http_.reset();
    store_.reset();
    port_ = 0;
    return bound.error();
  }
  port_ = *bound;
  store_->setPublicBase(baseUrl());
  http_->start();
  return fm::Ok{};
}

void Server::stop() {
  if (http_) http_->stop();
  http_.reset();
  imageGate_.reset();
  store_.reset();
}

namespace {

// The routes served by GET (and HEAD), none of which takes a body.
enum class Page { None, Confirm, Media, Still, Player };

bool nameCharacters(std::string_view text, std::string_view extra) {
  return std::all_of(text.begin(), text.end(), [extra](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           extra.find(c) != std::string_view::npos;
  });
}

// "/media/(photos|seed)/<name>.png": only names made of letters, digits and underscores, so no
// request reaches outside the media folders.
bool mediaPath(std::string_view path, std::string& folder, std::string& name) {
  for (std::string_view f : {"photos", "seed"}) {
    const std::string prefix = "/media/" + std::string(f) + "/";
    if (path.substr(0, prefix.size()) != prefix) continue;
    const std::string_view file = path.substr(prefix.size());
    if (file.size() < 5 || file.substr(file.size() - 4) != ".png") return false;
    const std::string_view stem = file.substr(0, file.size() - 4);
    if (stem.empty() || stem.size() > 64 || !nameCharacters(stem, "_")) return false;
    folder = f;
    name = file;
    return true;
  }
  return false;
}

// "/vi/<id>/1.jpg" (the thumbnail) or "/vi/<id>/0.jpg" (the still a player shows, `large`)
bool stillPath(std::string_view path, std::string& id, bool& large) {
  constexpr std::string_view kStart = "/vi/", kSmall = "/1.jpg", kLarge = "/0.jpg";
  constexpr std::size_t kEnd = kSmall.size();
  if (path.size() <= kStart.size() + kEnd || path.substr(0, kStart.size()) != kStart) return false;
  const std::string_view end = path.substr(path.size() - kEnd);
  if (end != kSmall && end != kLarge) return false;
  large = end == kLarge;
  const std::string_view middle = path.substr(kStart.size(), path.size() - kStart.size() - kEnd);
  if (middle.size() > 64 || !nameCharacters(middle, "_-")) return false;
  id = middle;
  return true;
}

Page pageFor(std::string_view path) {
  std::string a, b;
  if (path == "/mobileApi/users/confirmAccount") return Page::Confirm;
  if (path == "/player_api") return Page::Player;
  if (mediaPath(path, a, b)) return Page::Media;
  if (bool large = false; stillPath(path, a, large)) return Page::Still;
  return Page::None;
}

const Route* formRoute(const HttpRequest& request) {
  // The add-place request names its path in the query of "/index.php".
  std::string_view path = request.path;
  if (path == "/index.php") {
    if (request.target != "/index.php?/mobileApi/locations/addLocation") return nullptr;
    path = "/mobileApi/locations/addLocation";
  }
  for (const Route& route : routes())
    if (path == route.path) return &route;
  return nullptr;
}

bool isForm(const HttpRequest& request) {
  std::string lowered = request.header("Content-Type");
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered.rfind("application/x-www-form-urlencoded", 0) == 0;
}

// Whether the client asks for a page rather than data: a browser opening a link lists
// "text/html" before anything JSON would match.
bool asksForHtml(const std::string& accept) {
  double html = -1, json = -1, any = -1;
  std::string_view rest = accept;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    auto trim = [](std::string_view t) {
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
      return t;
    };
    const auto semicolon = item.find(';');
    std::string type(trim(item.substr(0, semicolon)));
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double q = 1;
    if (semicolon != std::string_view::npos) {
      std::string_view params = item.substr(semicolon + 1);
      while (!params.empty()) {
        const auto next = params.find(';');
        const std::string_view param = trim(params.substr(0, next));
        params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
        if (param.size() > 2 && (param[0] == 'q' || param[0] == 'Q') && param[1] == '=')
          q = std::strtod(std::string(param.substr(2)).c_str(), nullptr);
      }
    }
    if (type == "text/html") html = std::max(html, q);
    if (type == "application/json") json = std::max(json, q);
    if (type == "*/*" || type == "application/*") any = std::max(any, q);
  }
  if (json < 0) json = any;
  return html > 0 && html > json;
}

std::string escapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The confirmation link opened in a browser: a short page saying what happened.
HttpResponse confirmationPage(const Reply& reply) {
  const bool valid = reply.body["valid"].boolValue();
  const std::string message(valid ? reply.body["message"].text() : reply.body["errormessage"].text());
  HttpResponse res;
  res.status = reply.status;
  res.contentType = "text/html; charset=utf-8";
  res.body = std::string("<!DOCTYPE html>\n<html lang=\"ro\">\n<head>\n<meta charset=\"utf-8\">\n") +
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
             (valid ? "Cont activat" : "Confirmarea contului") + " – Trelvik</title>\n</head>\n<body>\n<h1>" +
             (valid ? "Cont activat" : "Contul nu a fost activat") + "</h1>\n<p>" + escapeHtml(message) +
             "</p>\n</body>\n</html>\n";
  return res;
}

}  // namespace

HttpServer::Routes Server::makeRoutes() {
  HttpServer::Routes r;
  const std::size_t limit = options_.maxBodyBytes;
  r.admit = [this, limit](const HttpRequest& head) {
    Admission admission;
    if (head.method == "POST") {
      const Route* route = formRoute(head);
      if (!route) {
        admission.refuse = 404;
      } else if (!isForm(head)) {
        admission.refuse = 415;
      } else {
        admission.maxBody = limit;
        if (route->handler == &Store::addPhoto) admission.gate = imageGate_.get();
        // Signing in and up hash a password: tens of milliseconds of a worker each.
        admission.heavy = route->handler == &Store::signIn || route->handler == &Store::socialSignIn ||
                          route->handler == &Store::signUp || route->handler == &Store::socialSignUp;
      }
    } else if ((head.method == "GET" || head.method == "HEAD") && pageFor(head.path) != Page::None) {
      admission.maxBody = 0;
    } else {
      admission.refuse = 404;
    }
    return admission;
  };
  r.handle = [this](HttpRequest& request) {
    if (request.method == "POST") return handleForm(request);
    return handlePage(request);
  };
  r.refusal = [](int status) { return json(status, refusal(reasonFor(status))); };
  // One line per request: method, path and status; never the body, which holds the token.
  // Written just before the answer goes out (not after, as a logger would), so a client that
  // has its answer finds the request in the log.
  r.answered = [this](const HttpRequest& request, int status) {
    writeLog(request.method + " " + request.path + " " + std::to_string(status));
  };
  return r;
}

HttpResponse Server::handleForm(HttpRequest& request) {
  const Route& route = *formRoute(request);
  std::optional<FormBody> form;
  {
    FormParse parsed = parseFormBody(request.body);
    if (!parsed.body) return json(400, refusal(parsed.error));
    form = std::move(parsed.body);
  }
  // The token first: a caller without it learns nothing about the other fields.
  if (!form->has("apitoken") || !constantTimeEquals(form->get("apitoken"), options_.apiToken))
    return json(401, refusal(reasonFor(401)));
  if (options_.stub) {
    if (auto stubbed = options_.stub(route.path, request.body)) {
      HttpResponse res;
      res.status = stubbed->status;
      res.body = std::move(stubbed->body);
      res.contentType = std::move(stubbed->contentType);
      return res;
    }
  }
  // The raw body is not needed past this point; a photo's is several megabytes.
  std::string().swap(request.body);
  for (const auto& [key, value] : form->fields) {
    if (key == "apitoken") continue;
    if (!route.required.count(key) && !route.optional.count(key))
      return json(400, refusal("Câmpul „" + key + "” nu este cunoscut pentru această cerere."));
  }
  for (const std::string& key : route.required) {
    if (!form->has(key)) return json(400, refusal("Lipsește câmpul „" + key + "”."));
  }
  Reply reply = (store_.get()->*route.handler)(*form);
  form.reset();
  if (reply.stream) {
    HttpResponse res;
    res.status = reply.status;
    res.contentType = "application/json; charset=utf-8";
    res.stream = std::move(reply.stream);
    return res;
  }
  return json(reply.status, reply.body);
}

HttpResponse Server::handlePage(HttpRequest& request) {
  std::string folder, name;
  switch (pageFor(request.path)) {
    case Page::Confirm: {
      const Reply reply = store_->confirm(request.param("token"));
      if (asksForHtml(request.header("Accept"))) return confirmationPage(reply);
      return json(reply.status, reply.body);
    }
    case Page::Media: {
      mediaPath(request.path, folder, name);
      auto bytes = store_->media(folder, name);
      if (!bytes) return json(404, refusal("Imaginea nu există."));
      HttpResponse res;
      res.contentType = "image/png";
      res.body.assign(bytes->begin(), bytes->end());
      return res;
    }
    case Page::Still: {
      // The video service's stand-in: stills by video id.
      bool large = false;
      stillPath(request.path, name, large);
      const auto jpeg = !validVideoId(name) ? std::vector<std::uint8_t>{}
                        : large             ? videoLargeStillJpeg(name)
                                            : videoThumbnailJpeg(name);
      if (jpeg.empty()) return json(404, refusal("Imaginea nu există."));
      HttpResponse res;
      res.contentType = "image/jpeg";
      res.body.assign(jpeg.begin(), jpeg.end());
      return res;
    }
    case Page::Player: {
      HttpResponse res;
      res.contentType = "text/javascript; charset=utf-8";
      res.body = playerInterfaceScript();
      return res;
    }
    case Page::None:
      break;
  }
  return json(404, refusal(reasonFor(404)));
}

}  // namespace fishmap::server
