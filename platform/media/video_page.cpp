/*
 * Turns a video service player page, which the web view cannot run as script, into a native view.
 * playerPageIn reads the page's text for the service's interface script, the YT.Player call, its
 * element, size and video id. VideoPlayerPageView then shows the fetched still under a play mark,
 * inside the part of its frame its ancestors leave visible. A tap creates a full-screen
 * MoviePlayerController, and that player's finish notification takes it down again.
 */
#include "platform/media/video_page.h"

#include <regex>

#include "platform/foundation/settings.h"
#include "platform/media/video_still.h"
#include "platform/net/http_client.h"
#include "platform/ui/colors.h"
#include "platform/ui/notification_center.h"

namespace fm::media {

namespace {

// A script's quoted text as the page wrote it: "\xHH" and "\c" stand for their character.
std::string unquoted(const std::string& quoted) {
  std::string out;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 1 == quoted.size()) {
      out += quoted[i];
    } else if (quoted[i + 1] == 'x' && i + 3 < quoted.size() && std::isxdigit(static_cast<unsigned char>(quoted[i + 2])) &&
               std::isxdigit(static_cast<unsigned char>(quoted[i + 3]))) {
      out += static_cast<char>(std::stoi(quoted.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += quoted[++i];
    }
  }
  return out;
}

// The value of `key` among a script object's members: a quoted text or a plain number.
std::optional<std::string> member(const std::string& members, const std::string& key) {
  // The key may be bare or in single quotes. Its value is a single-quoted text, which may hold
  // escaped quotes and is passed through unquoted, or a run of digits and dots.
  std::smatch m;
  std::regex pattern("(?:^|[{,\\s])'?" + key + "'?\\s*:\\s*(?:'((?:[^'\\\\]|\\\\.)*)'|([0-9.]+))");
  if (!std::regex_search(members, m, pattern)) return std::nullopt;
  return m[1].matched ? unquoted(m[1].str()) : m[2].str();
}

// Yields nothing unless the whole text parses as a number above zero and at most 100000. That also
// turns away NaN and trailing text: '640' gives 640, while '64px' and '0' give nothing.
std::optional<double> number(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    double v = std::stod(*text, &used);
    if (used != text->size() || !(v > 0) || v > 100000) return std::nullopt;
    return v;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<PlayerPage> playerPageIn(const std::string& html, const std::string& interfaceAddress) {
  if (interfaceAddress.empty()) return std::nullopt;
  // The player interface comes from the service: a script element whose source is its address.
  static const std::regex source(R"(\.src\s*=\s*'((?:[^'\\]|\\.)*)')");
  // Any script source in the page counts, but only once its unquoted text equals the interface
  // address exactly. The loop stops at the first match.
  bool fromService = false;
  for (std::sregex_iterator it(html.begin(), html.end(), source), end; it != end && !fromService; ++it)
    fromService = unquoted((*it)[1].str()) == interfaceAddress;
  if (!fromService) return std::nullopt;

  // The members stop at the first "}". So a key that comes after a nested object is not seen, and
  // the page is then rejected for the missing value.
  static const std::regex player(R"(new\s+YT\.Player\(\s*'((?:[^'\\]|\\.)*)'\s*,\s*\{([^}]*))");
  std::smatch m;
  if (!std::regex_search(html, m, player)) return std::nullopt;
  PlayerPage page;
  page.element = unquoted(m[1].str());
  const std::string members = m[2].str();
  auto width = number(member(members, "width")), height = number(member(members, "height"));
  auto id = member(members, "videoId");
  if (!width || !height || !id || page.element.empty()) return std::nullopt;
  // The element must be in the page for the player to show anywhere.
  if (html.find("id=\"" + page.element + "\"") == std::string::npos &&
      html.find("id='" + page.element + "'") == std::string::npos)
    return std::nullopt;
  page.width = *width;
  page.height = *height;
  page.videoId = *id;
  return page;
}

VideoPlayerPageView::VideoPlayerPageView(PlayerPage page)
    : View(ui::Rect{0, 0, page.width, page.height}), page_(std::move(page)) {
  StillWithPlayMark parts = addStillWithPlayMark(*this);
  still_ = std::move(parts.still);
  playMark_ = std::move(parts.playMark);
}

// The still is requested only after make_shared. Within the constructor, weak_from_this would
// still be empty.
std::shared_ptr<VideoPlayerPageView> VideoPlayerPageView::make(PlayerPage page) {
  auto view = std::make_shared<VideoPlayerPageView>(std::move(page));
  view->fetchStill();
  return view;
}

VideoPlayerPageView::~VideoPlayerPageView() {
  // playbackFinished has already unregistered and cleared player_, so only a view destroyed
  // mid-playback still has an observer to remove.
  if (player_) ui::NotificationCenter::defaultCenter().removeObserver(observerKey());
}

void VideoPlayerPageView::fetchStill() {
  std::string address = videoLargeStillAddress(page_.videoId);
  if (address.empty()) return;
  std::weak_ptr<View> weak = weak_from_this();
  // Holding only a weak reference lets the view go away before the reply arrives. A failed
  // request, a non-200 status or undecodable data leaves the still hidden, so the dark frame with
  // its mark stays.
  net::defaultClient()->get(address, [weak](Result<net::Response> reply) {
    auto self = std::static_pointer_cast<VideoPlayerPageView>(weak.lock());
    if (!self || !reply.ok() || reply->status != 200) return;
    Bytes data(reply->body.begin(), reply->body.end());
    if (auto still = ui::Image::fromData(data)) {
      self->still_->setImage(still);
      self->still_->setHidden(false);
    }
  });
}

// Bounds are clipped by each ancestor's bounds in turn, converted into this view's coordinates.
// For example, a 600-point-tall player in a superview showing its top 400 points gives an area 400
// tall. Once an ancestor hides it all, the result is empty.
ui::Rect VideoPlayerPageView::visibleArea() const {
  ui::Rect area = bounds();
  for (const View* v = superview(); v; v = v->superview()) {
    area = area.intersection(convertRectFrom(v->bounds(), v));
    if (area.isEmpty()) return {};
  }
  return area;
}

void VideoPlayerPageView::layoutSubviews() {
  ui::Rect area = visibleArea();
  // An empty area, as before the view is in a window, falls back to the full bounds.
  if (area.isEmpty()) area = bounds();
  still_->setFrame(area);
  ui::Size mark = playMark_->frame().size;
  playMark_->setFrame({area.midX() - mark.width / 2, area.midY() - mark.height / 2, mark.width, mark.height});
}

bool VideoPlayerPageView::handleTap(ui::Point point) {
  if (!visibleArea().contains(point)) return false;
  play();
  return true;
}

void VideoPlayerPageView::play() {
  // Taps while the player is playing or paused do nothing. A stopped player is replaced, and its
  // observer is dropped first so its later notifications are not heard.
  if (player_ && player_->playbackState() != PlaybackState::Stopped) return;
  auto& center = ui::NotificationCenter::defaultCenter();
  if (player_) center.removeObserver(observerKey());
  player_ = MoviePlayerController::make(videoLinkPrefix() + page_.videoId);
  std::weak_ptr<View> weak = weak_from_this();
  // Passing player_ as the sender limits the observer to this player's finish.
  center.addObserver(std::static_pointer_cast<void>(shared_from_this()), kPlaybackDidFinishNotification,
                     player_.get(), [weak](const ui::Notification&) {
                       if (auto self = std::static_pointer_cast<VideoPlayerPageView>(weak.lock()))
                         self->playbackFinished();
                     });
  player_->setControlStyle(ControlStyle::Fullscreen);
  player_->setShouldAutoplay(true);
  // The embedded frame is set before going full screen so the player returns to the visible area
  // afterwards.
  player_->view()->setFrame(visibleArea());
  addSubview(player_->view());
  player_->setFullscreen(true, true);
}

void VideoPlayerPageView::playbackFinished() {
  ui::NotificationCenter::defaultCenter().removeObserver(observerKey());
  if (!player_) return;
  player_->view()->removeFromSuperview();
  // Clearing player_ lets the next tap create a new player.
  player_ = nullptr;
}

ui::ViewRef videoServicePageContent(ui::WebView& webView) {
  // Only web views without a URL are read, and only when the settings name a video service
  // address.
  if (!webView.url().empty() || settings().videoServiceAddress.empty()) return nullptr;
  auto page = playerPageIn(webView.loadedHTML(), videoPlayerInterfaceAddress());
  if (!page) return nullptr;
  return VideoPlayerPageView::make(std::move(*page));
}

void installVideoServicePages() { ui::WebView::setPageContent(videoServicePageContent); }

}  // namespace fm::media
