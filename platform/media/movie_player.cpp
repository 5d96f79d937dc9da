#include "platform/media/movie_player.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/settings.h"
#include "platform/media/video_still.h"
#include "platform/net/http_client.h"
#include "platform/ui/colors.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"

namespace fm::media {

namespace {

// Players that started playing, oldest first.
std::vector<std::weak_ptr<MoviePlayerController>>& startedPlayers() {
  static std::vector<std::weak_ptr<MoviePlayerController>> players;
  return players;
}

constexpr double kBarHeight = 44;
constexpr double kDoneWidth = 64;

}  // namespace

// Drawn at scale 2.
ui::ImageRef playMarkImage() {
  constexpr int side = 120;  // 60 points
  constexpr double r = side / 2.0;
  std::vector<std::uint8_t> rgba(side * side * 4, 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      double px = x + 0.5 - r, py = y + 0.5 - r;
      double d = std::hypot(px, py);
      if (d > r) continue;
      // The triangle points right, a little right of the centre so that it looks centred.
      double tx = px + 4;
      bool triangle = tx >= -14 && tx <= 22 && std::abs(py) <= (22 - tx) * 22.0 / 36.0;
      bool ring = d >= r - 5;
      auto* out = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
      if (ring || triangle) {
        out[0] = out[1] = out[2] = 255;
        out[3] = 235;
      } else {
        out[3] = 110;  // the dark disc
      }
    }
  }
  return std::make_shared<const ui::Image>(side, side, 2.0, std::move(rgba));
}

StillWithPlayMark addStillWithPlayMark(ui::View& view) {
  view.setBackgroundColor(ui::colors::black());
  view.setClipsToBounds(true);
  StillWithPlayMark parts{std::make_shared<ui::ImageView>(), std::make_shared<ui::ImageView>(playMarkImage())};
  parts.still->setContentMode(ui::ContentMode::ScaleAspectFit);
  parts.still->setHidden(true);
  view.addSubview(parts.still);
  view.addSubview(parts.playMark);
  return parts;
}

MoviePlayerView::MoviePlayerView() {
  StillWithPlayMark parts = addStillWithPlayMark(*this);
  still_ = std::move(parts.still);
  playMark_ = std::move(parts.playMark);
  bar_ = std::make_shared<ui::View>();
  bar_->setBackgroundColor(Color::rgb(34, 34, 34, 0.85));
  bar_->setHidden(true);
  done_ = std::make_shared<ui::Button>(ui::ButtonType::System);
  done_->setTitle(kDoneTitle);
  done_->setTitleColor(ui::colors::white());
  done_->titleLabel().setFont(ui::Font::boldSystem(16));
  bar_->addSubview(done_);
  addSubview(bar_);
}

void MoviePlayerView::layoutSubviews() {
  ui::Rect b = bounds();
  still_->setFrame(b);
  ui::Size mark = playMark_->frame().size;
  playMark_->setFrame({(b.width() - mark.width) / 2, (b.height() - mark.height) / 2, mark.width, mark.height});
  // Under the status bar, which stays over a full-screen movie.
  double top = window() && frameInWindow().minY() <= 0 ? ui::statusBarHeight() : 0;
  bar_->setFrame({0, 0, b.width(), top + kBarHeight});
  done_->setFrame({6, top + 4, kDoneWidth, kBarHeight - 8});
}

void MoviePlayerView::setStill(ui::ImageRef still) {
  still_->setImage(still);
  still_->setHidden(!still);
  playMark_->setHidden(static_cast<bool>(still));
}

void MoviePlayerView::setControlsShown(bool shown) {
  bar_->setHidden(!shown);
  setNeedsLayout();
}

std::shared_ptr<MoviePlayerController> MoviePlayerController::make(std::string contentURL) {
  std::shared_ptr<MoviePlayerController> player(new MoviePlayerController(std::move(contentURL)));
  std::weak_ptr<MoviePlayerController> weak = player;
  player->view_->doneButton()->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto p = weak.lock()) p->finish(FinishReason::UserExited);
  });
  dispatch::asyncFor<MoviePlayerController>(dispatch::main(), weak,
                                            [](MoviePlayerController& p) { p.loaded(); });
  return player;
}

MoviePlayerController::MoviePlayerController(std::string contentURL)
    : url_(std::move(contentURL)), view_(std::make_shared<MoviePlayerView>()) {}

MoviePlayerController::~MoviePlayerController() = default;

std::string MoviePlayerController::stillAddressFor(const std::string& contentURL) {
  if (settings().videoServiceAddress.empty()) return {};
  std::string prefix = videoLinkPrefix();
  if (contentURL.compare(0, prefix.size(), prefix) != 0) return {};
  return videoLargeStillAddress(contentURL.substr(prefix.size()));
}

void MoviePlayerController::setControlStyle(ControlStyle style) {
  style_ = style;
  updateControls();
}

void MoviePlayerController::updateControls() {
  view_->setControlsShown(fullscreen_ && style_ != ControlStyle::None);
}

void MoviePlayerController::fetchStill() {
  std::string address = stillAddressFor(url_);
  if (address.empty()) return;
  std::weak_ptr<MoviePlayerView> weak = view_;
  net::defaultClient()->get(address, [weak](Result<net::Response> reply) {
    auto view = weak.lock();
    if (!view || !reply.ok() || reply->status != 200) return;
    Bytes data(reply->body.begin(), reply->body.end());
    if (auto still = ui::Image::fromData(data)) view->setStill(still);
  });
}

void MoviePlayerController::loaded() {
  loaded_ = true;
  fetchStill();
  if (autoplay_ || playWhenLoaded_) play();
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool animated) {
  if (fullscreen == fullscreen_) return;
  fullscreen_ = fullscreen;
  if (fullscreen) {
    embeddedFrame_ = view_->frame();
    ui::View* parent = view_->superview();
    if (ui::Window* window = view_->window(); window && parent) {
      // Above everything the window shows (bars included), as the platform's player is; it goes
      // back into the page when full screen ends.
      embeddedParent_ = parent->weak_from_this();
      window->addSubview(view_);
      view_->setFrame(window->bounds());
    }
  } else {
    if (auto parent = embeddedParent_.lock(); parent && view_->superview() != parent.get()) parent->addSubview(view_);
    embeddedParent_.reset();
    view_->setFrame(embeddedFrame_);
  }
  updateControls();
}

void MoviePlayerController::play() {
  if (!loaded_) {
    playWhenLoaded_ = true;
    return;
  }
  if (state_ == PlaybackState::Playing) return;
  if (state_ == PlaybackState::Stopped) startedPlayers().push_back(weak_from_this());
  state_ = PlaybackState::Playing;
}

void MoviePlayerController::pause() {
  if (state_ == PlaybackState::Playing) state_ = PlaybackState::Paused;
}

void MoviePlayerController::stop() {
  playWhenLoaded_ = false;
  state_ = PlaybackState::Stopped;
}

bool MoviePlayerController::finish(FinishReason reason) {
  if (state_ == PlaybackState::Stopped) return false;
  auto self = shared_from_this();  // observers may drop their reference while told
  state_ = PlaybackState::Stopped;
  setFullscreen(false, false);
  Value info = Value::dict({{kFinishReasonKey, static_cast<int>(reason)}});
  ui::NotificationCenter::defaultCenter().post(kPlaybackDidFinishNotification, this, info);
  return true;
}

namespace simulation {

std::shared_ptr<MoviePlayerController> currentPlayer() {
  auto& players = startedPlayers();
  std::erase_if(players, [](const std::weak_ptr<MoviePlayerController>& p) {
    auto strong = p.lock();
    return !strong || strong->playbackState() == PlaybackState::Stopped;
  });
  return players.empty() ? nullptr : players.back().lock();
}

bool finishPlayback(FinishReason reason) {
  auto player = currentPlayer();
  return player && player->finish(reason);
}

void resetMoviePlayers() { startedPlayers().clear(); }

}  // namespace simulation
}  // namespace fm::media
