/*
 * Plays one video in a web view. initWithYoutubeUrl keeps only the id after the link's last slash.
 * viewDidLoad builds a full-screen web view and spinner, then loads a page from playerPageHTML.
 * That page injects the player interface script, and once it is ready it creates a player for the
 * id and starts playback. The web view delegate callbacks start and stop the spinner.
 */
#include "map/gallery/youtube_movies_player_view_controller.h"

#include <cstdio>

#include "core/state/zpt_manager.h"
#include "platform/automation/registry.h"
#include "platform/foundation/settings.h"
#include "platform/ui/colors.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

namespace tk {

std::string videoIdFromLink(const std::string& link) {
  auto slash = link.rfind('/');
  // Example: "a/b/xyz" gives "xyz", and a link with no slash is returned whole.
  return slash == std::string::npos ? link : link.substr(slash + 1);
}

namespace {

std::string wholeNumber(double v) {
  char buffer[64];
  // "%0.0f" prints the size with no decimals, rounded, e.g. 320.6 becomes "321".
  std::snprintf(buffer, sizeof buffer, "%0.0f", v);
  return buffer;
}

// The id and the address go into a script's quoted string: nothing in them may close the
// string, the script or the page.
std::string scriptString(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Control bytes, backslash, both quotes, angle brackets, ampersand and 0x7f become \xNN
    // escapes, e.g. "'" becomes "\x27". Bytes from 0x80 up pass unchanged, so UTF-8 text survives.
    if (c >= 0x20 && c != '\\' && c != '\'' && c != '"' && c != '<' && c != '>' && c != '&' && c != 0x7f) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
    }
  }
  return out;
}

}  // namespace

std::string playerPageHTML(const std::string& videoId, double width, double height,
                           const std::string& playerInterfaceAddress) {
  // The player script calls onYouTubePlayerAPIReady once it has loaded, so the player is created
  // only after the injected script arrives.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
         "<body style=\"margin:0\"><div id=\"player\"></div><script>"
         "var tag = document.createElement('script');"
         "tag.src = '" + scriptString(playerInterfaceAddress) + "';"
         "var first = document.getElementsByTagName('script')[0];"
         "first.parentNode.insertBefore(tag, first);"
         "var player;"
         "function onYouTubePlayerAPIReady() {"
         "player = new YT.Player('player', {width: '" + wholeNumber(width) + "', height: '" + wholeNumber(height) +
         "', videoId: '" + scriptString(videoId) + "', events: {'onReady': onPlayerReady}});"
         "}"
         "function onPlayerReady(event) { event.target.playVideo(); }"
         "</script></body></html>";
}

std::shared_ptr<TKYoutubeMoviesPlayerViewController> TKYoutubeMoviesPlayerViewController::initWithYoutubeUrl(
    const std::string& link) {
  auto page = std::make_shared<TKYoutubeMoviesPlayerViewController>(videoIdFromLink(link));
  // For scripts: the newest video page's id and whether its indicator still turns (null once
  // it is closed; `web html` shows the page it loaded).
  std::weak_ptr<TKYoutubeMoviesPlayerViewController> weak = page;
  fm::automation::registerStateKey("videoPage", [weak]() -> fm::Value {
    auto shown = weak.lock();
    if (!shown) return fm::Value::null();
    return fm::Value::dict({{"id", shown->youtubeUrl()},
                            {"loading", shown->loader() != nullptr && shown->loader()->isAnimating()}});
  });
  return page;
}

TKYoutubeMoviesPlayerViewController::TKYoutubeMoviesPlayerViewController(std::string videoId)
    : youtubeUrl_(std::move(videoId)) {}

void TKYoutubeMoviesPlayerViewController::viewDidLoad() {
  auto screen = fm::ui::Screen::main().bounds();
  webView_ = std::make_shared<fm::ui::WebView>(screen);
  webView_->setBackgroundColor(fm::ui::colors::black());
  webView_->setOpaque(false);
  // Lets the page's playVideo start playback without a tap.
  webView_->setMediaPlaybackRequiresUserAction(false);
  // dynamic_pointer_cast on shared_from_this needs the controller to be held by a shared_ptr, as
  // initWithYoutubeUrl makes it.
  webView_->setDelegate(std::dynamic_pointer_cast<TKYoutubeMoviesPlayerViewController>(shared_from_this()));
  view()->addSubview(webView_);

  // The spinner covers the whole screen and turns from before the HTML load begins.
  loader_ = std::make_shared<fm::ui::ActivityIndicatorView>(screen, fm::ui::ActivityIndicatorStyle::White);
  view()->addSubview(loader_);
  loader_->startAnimating();

  webView_->loadHTMLString(
      playerPageHTML(youtubeUrl_, screen.size.width, screen.size.height, fm::videoPlayerInterfaceAddress()));
}

void TKYoutubeMoviesPlayerViewController::viewWillAppear(bool animated) {
  // The navigation bar is shown only when the page was reached from the right side menu.
  if (ZPTManager::sharedManager().isFromRightSideMenu()) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
  }
}

void TKYoutubeMoviesPlayerViewController::webViewDidStartLoad(fm::ui::WebView&) { loader_->startAnimating(); }

void TKYoutubeMoviesPlayerViewController::webViewDidFinishLoad(fm::ui::WebView&) { loader_->stopAnimating(); }

void TKYoutubeMoviesPlayerViewController::webViewDidFailLoad(fm::ui::WebView&, const fm::Error&) {
  loader_->stopAnimating();
}

}  // namespace tk
