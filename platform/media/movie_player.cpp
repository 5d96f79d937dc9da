#include "platform/media/movie_player.h"

#include <vector>

#include "platform/dispatch/dispatch.h"
#include "platform/ui/colors.h"
#include "platform/ui/notification_center.h"
#include "platform/ui/window.h"

namespace fm::media {

namespace {

// Players that started playing, oldest first.
std::vector<std::weak_ptr<MoviePlayerController>>& startedPlayers() {
  static std::vector<std::weak_ptr<MoviePlayerController>> players;
  return players;
}

}  // namespace

MoviePlayerView::MoviePlayerView() {
  setBackgroundColor(ui::colors::black());
  setClipsToBounds(true);
  caption_ = std::make_shared<ui::Label>();
  caption_->setTextColor(ui::colors::white());
  caption_->setTextAlignment(ui::TextAlignment::Center);
  caption_->setAutoresizingMask(ui::autoresizing::FlexibleWidth | ui::autoresizing::FlexibleHeight);
  addSubview(caption_);
}

std::string MoviePlayerView::text() const { return caption_->text(); }

void MoviePlayerView::setCaption(const std::string& text) {
  caption_->setText(text);
  caption_->setFrame(bounds());
}

std::shared_ptr<MoviePlayerController> MoviePlayerController::make(std::string contentURL) {
  std::shared_ptr<MoviePlayerController> player(new MoviePlayerController(std::move(contentURL)));
  std::weak_ptr<MoviePlayerController> weak = player;
  dispatch::asyncFor<MoviePlayerController>(dispatch::main(), weak,
                                            [](MoviePlayerController& p) { p.loaded(); });
  return player;
}

MoviePlayerController::MoviePlayerController(std::string contentURL)
    : url_(std::move(contentURL)), view_(std::make_shared<MoviePlayerView>()) {
  view_->setCaption("▶ " + url_);
}

MoviePlayerController::~MoviePlayerController() = default;

void MoviePlayerController::loaded() {
  loaded_ = true;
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
  view_->setCaption(view_->text());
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
