#include "core/net/communicator.h"

#include <cmath>
#include <vector>

#include "core/net/form_encoding.h"
#include "core/net/request_type.h"
#include "core/state/zpt_manager.h"
#include "platform/dispatch/dispatch.h"
#include "platform/foundation/calendar.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/phone.h"
#include "platform/foundation/settings.h"
#include "platform/foundation/text.h"

namespace tk {

namespace {

// Where a body value comes from.
enum class Source {
  Token,              // the api token
  Literal,            // the text given, sent unchanged
  Info,               // userInfo under the key given
  PlacesDate,         // ZPTManager locationsUpdate as yyyyMMdd
  MembersDate,        // ZPTManager friendsUpdate
  NotificationsDate,  // ZPTManager notificationsUpdate
  MemberId,           // "id" of the last element of ZPTManager infoUser
  InfoAsJson,         // userInfo under the key given, written as pretty JSON text
};

struct Field {
  const char* key;
  Source source;
  const char* arg = nullptr;
};

struct RequestLayout {
  const char* path;
  std::vector<Field> fields;
};

const RequestLayout& layoutFor(int type) {
  static const RequestLayout kLayouts[] = {
      {"/mobileApi/locations/getAllLocations",
       {{"apitoken", Source::Token}, {"date", Source::Literal, "19700101"}}},
      {"/mobileApi/users/getAllUsers", {{"apitoken", Source::Token}, {"date", Source::Literal, "19700101"}}},
      {"/mobileApi/locations/getAllLocations", {{"apitoken", Source::Token}, {"date", Source::PlacesDate}}},
      {"/mobileApi/users/getAllUsers", {{"apitoken", Source::Token}, {"date", Source::MembersDate}}},
      {"/mobileApi/users/userLogin",
       {{"email", Source::Info, "email"},
        {"password", Source::Info, "password"},
        {"apitoken", Source::Token}}},
      {"/mobileApi/users/userFacebookLogin",
       {{"email", Source::Info, "email"},
        {"password", Source::Info, "password"},
        {"apitoken", Source::Token}}},
      {"/mobileApi/users/addUser",
       {{"email", Source::Info, "email"},
        {"password", Source::Info, "password"},
        {"firstname", Source::Info, "firstName"},
        {"lastname", Source::Info, "lastName"},
        {"method", Source::Literal, "app"},
        {"apitoken", Source::Token}}},
      {"/mobileApi/users/addFacebookUser",
       {{"email", Source::Info, "email"},
        {"password", Source::Info, "password"},
        {"firstname", Source::Info, "firstName"},
        {"lastname", Source::Info, "lastName"},
        {"username", Source::Info, "username"},
        {"facebookid", Source::Info, "facebookid"},
        {"timezone", Source::Info, "timezone"},
        {"apitoken", Source::Token}}},
      {"/mobileApi/comments/addComment",
       {{"locationid", Source::Info, "locationID"},
        {"userid", Source::Info, "userID"},
        {"comment", Source::Info, "comment"},
        {"source", Source::Literal, "app"},
        {"apitoken", Source::Token}}},
      {"/mobileApi/images/addImageDecode",
       {{"locationid", Source::Info, "locationID"},
        {"userid", Source::Info, "userID"},
        {"image", Source::Info, "image"},
        {"imagename", Source::Info, "imagename"},
        {"apitoken", Source::Token}}},
      {"/index.php?/mobileApi/locations/addLocation",
       {{"userId", Source::Info, "userId"},
        {"locationName", Source::Info, "locationName"},
        {"locationDescription", Source::Info, "locationDescription"},
        {"locationGpsLat", Source::Info, "locationGpsLat"},
        {"locationGpsLong", Source::Info, "locationGpsLong"},
        {"locationTypeId", Source::Info, "locationTypeId"},
        {"locationDistrictId", Source::Info, "locationDistrictId"},
        {"locationZoomLevel", Source::Info, "locationZoomLevel"},
        {"locationRequireDate", Source::Info, "locationRequireDate"},
        {"locationStopDate", Source::Info, "locationStopDate"},
        {"locationFields", Source::InfoAsJson, "locationFields"},
        {"apitoken", Source::Token}}},
      {"/mobileApi/locations/getAllLocationTypeFields",
       {{"typeId", Source::Info, "locationID"}, {"apitoken", Source::Token}}},
      {"/mobileApi/locations/getAllLocationDistricts",
       {{"userId", Source::MemberId}, {"apitoken", Source::Token}, {"date", Source::Literal, "20000101"}}},
      {"/mobileApi/users/getUserNotifications",
       {{"uid", Source::MemberId}, {"date", Source::NotificationsDate}, {"apitoken", Source::Token}}},
      {"/mobileApi/locations/getAllLocationDistricts",
       {{"uid", Source::MemberId}, {"apitoken", Source::Token}, {"date", Source::NotificationsDate}}},
  };
  static_assert(std::size(kLayouts) == RequestType::Last + 1);
  return kLayouts[type];
}

fm::Error jsonWriteError(std::string message) { return fm::Error{"json", 3840, std::move(message)}; }

// What a JSON writer accepts: a list or dictionary at the top, and within it only texts, finite
// numbers, booleans, nulls, lists and dictionaries.
fm::Status checkWritableAsJson(const fm::Value& v, bool top) {
  using K = fm::Value::Kind;
  switch (v.kind()) {
    case K::List:
      for (const fm::Value& item : *v.listRef()) {
        if (fm::Status s = checkWritableAsJson(item, false); !s) return s;
      }
      return fm::Ok{};
    case K::Dict:
      for (const auto& [key, item] : v.dictRef()->items()) {
        if (fm::Status s = checkWritableAsJson(item, false); !s) return s;
      }
      return fm::Ok{};
    default:
      break;
  }
  if (top) return jsonWriteError("Invalid top-level type in JSON write");
  switch (v.kind()) {
    case K::String:
    case K::Null:
    case K::Bool:
    case K::Int:
      return fm::Ok{};
    case K::Double:
      if (std::isfinite(v.doubleValue())) return fm::Ok{};
      return jsonWriteError("Invalid number value (NaN or infinity) in JSON write");
    default:
      return jsonWriteError("Invalid type in JSON write");
  }
}

std::string dateText(fm::Date date) { return fm::calendar::format(date, "yyyyMMdd"); }

}  // namespace

fm::Result<fm::net::Request> TKCommunicator::buildRequestFor(int type) const {
  if (!RequestType::isKnown(type)) {
    return fm::Error{"TKCommunicator", type, "Unknown request type " + std::to_string(type)};
  }
  const RequestLayout& layout = layoutFor(type);
  const FormCharset charset = type == RequestType::Photo ? FormCharset::Utf8 : FormCharset::Ascii;
  const fm::Settings settings = fm::settings();  // a copy: the host may be changed meanwhile
  ZPTManager& state = ZPTManager::sharedManager();

  std::vector<FormPair> pairs;
  pairs.reserve(layout.fields.size());
  for (const Field& f : layout.fields) {
    fm::Value value;
    switch (f.source) {
      case Source::Literal:
        pairs.emplace_back(f.key, f.arg);
        continue;
      case Source::Token:
        value = fm::Value(settings.apiToken);
        break;
      case Source::Info:
        value = userInfo_.valueForKey(f.arg);
        break;
      case Source::PlacesDate:
        value = fm::Value(dateText(state.locationsUpdate()));
        break;
      case Source::MembersDate:
        value = fm::Value(dateText(state.friendsUpdate()));
        break;
      case Source::NotificationsDate:
        value = fm::Value(dateText(state.notificationsUpdate()));
        break;
      case Source::MemberId:
        value = state.infoUser().last().valueForKey("id");
        break;
      case Source::InfoAsJson: {
        fm::Value fields = userInfo_.valueForKey(f.arg);
        if (fm::Status s = checkWritableAsJson(fields, true); !s) {
          fm::log::line("Got an error: " + s.error().description());
          return s.error();
        }
        value = fm::Value(fm::json::write(fields, fm::json::Style::Pretty));
        break;
      }
    }
    pairs.emplace_back(f.key, formValue(value, charset));
  }

  fm::net::Request request;
  request.method = "POST";
  request.url = "http://" + settings.serverHost + layout.path;
  request.body = joinForm(pairs);
  request.headers = {{"Content-Length", std::to_string(request.body.size())},
                     {"Content-Type", "application/x-www-form-urlencoded"}};
  return request;
}

void TKCommunicator::doSomeHTTPRequestFor(int type) {
  fm::Result<fm::net::Request> request = buildRequestFor(type);
  if (!request) {
    failLater(request.error());
    return;
  }
  if (delegate_) request->maxReplyBytes = delegate_->largestReplyBytes();
  httpForRequest(std::move(*request), type);
}

namespace {

// A pending request must own its communicator; one that nothing shares cannot be kept alive.
template <class T>
std::shared_ptr<T> ownerOf(T& object) {
  std::shared_ptr<T> self = object.weak_from_this().lock();
  if (!self)
    fm::log::line("TKCommunicator: a request was started on a communicator not held by a shared_ptr");
  return self;
}

}  // namespace

void TKCommunicator::httpForRequest(fm::net::Request request, int type) {
  std::shared_ptr<TKCommunicator> self = ownerOf(*this);
  if (!self) return;
  // The pending send owns the communicator (and through it the manager and the screen) until
  // the completion returns.
  fm::net::defaultClient()->send(
      std::move(request), [self = std::move(self), type](fm::Result<fm::net::Response> result) mutable {
        std::shared_ptr<TKCommunicator> pending = std::move(self);
        pending->complete(type, result);
      });
}

void TKCommunicator::failLater(fm::Error error) {
  std::shared_ptr<TKCommunicator> self = ownerOf(*this);
  if (!self) return;
  fm::dispatch::async(fm::dispatch::main(), [self = std::move(self), error = std::move(error)]() mutable {
    std::shared_ptr<TKCommunicator> pending = std::move(self);
    if (auto delegate = pending->delegate_) delegate->fetchingGroupsFailedWithError(error);
  });
}

void TKCommunicator::complete(int type, fm::Result<fm::net::Response>& result) {
  std::shared_ptr<TKCommunicatorDelegate> delegate = delegate_;
  if (!delegate) return;
  if (!result) {
    delegate->fetchingGroupsFailedWithError(result.error());
    return;
  }
  // The status code is not examined: every reply that arrives is handed on.
  std::string& data = result->body;
  if (type == RequestType::AllPlaces) {
    delegate->receivedLocationsJSON(data);
  } else if (type == RequestType::AllMembers) {
    delegate->receivedFriendsJSON(data);
  } else {
    delegate->receivedInformationForUserInfo(std::move(data));
  }
}

void TKCommunicator::loadZaJsonFor(int which) {
  if (which != RequestType::AllPlaces && which != RequestType::AllMembers) return;
  std::shared_ptr<TKCommunicatorDelegate> delegate = delegate_;
  if (!delegate) return;
  std::string path =
      fm::phone::pathForResource(which == 0 ? "trelvikAllLocations" : "trelvikAllMembers", "txt");
  std::string data;
  if (!path.empty()) {
    fm::Result<std::string> text = fm::files::readText(path);
    // A file that cannot be read as UTF-8 hands on no bytes, which then fail to parse.
    if (text && fm::text::isValidUtf8(*text)) data = std::move(*text);
  }
  if (which == RequestType::AllPlaces) {
    delegate->receivedLocationsJSON(data);
  } else {
    delegate->receivedFriendsJSON(data);
  }
}

std::string TKCommunicator::dataByRemovingControlCharacters(std::string_view data) {
  if (!fm::text::isValidUtf8(data)) return {};
  return fm::text::removingControlAndFormatCharacters(data);
}

}  // namespace tk
