#pragma once

// The movie player: plays a content address in its own view, embedded in a page or full
// screen. Nothing is decoded here: playing is a state, and the end of playback comes from the
// person's "Gata" on the full-screen controls, or from the host or tests through simulation.
// When playback ends the player posts kPlaybackDidFinishNotification through the default
// notification centre with itself as the sender and the reason (a FinishReason as a number)
// under kFinishReasonKey.
//
// The picture: for a video of the video service (a link under its address, settings) the
// service's still of that video, once it arrives; otherwise, or when the service has none, a dark
// frame with a play mark. The address itself is never shown.

#include <memory>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

namespace fm::media {

enum class ControlStyle { None, Embedded, Fullscreen, Default };
enum class PlaybackState { Stopped, Playing, Paused };
enum class FinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

inline constexpr const char* kPlaybackDidFinishNotification = "MoviePlayerPlaybackDidFinish";
inline constexpr const char* kFinishReasonKey = "reason";

// The play mark over a video's picture: a white ring and triangle on a dark disc, 60 points.
ui::ImageRef playMarkImage();

// Dresses a view that shows a video before it plays: black, clipped, with a hidden still (scaled
// to fit) under the play mark. Answers the still and the mark, for the view to lay out.
struct StillWithPlayMark {
  std::shared_ptr<ui::ImageView> still;
  std::shared_ptr<ui::ImageView> playMark;
};
StillWithPlayMark addStillWithPlayMark(ui::View& view);

// The full-screen controls' button that ends playback.
inline constexpr const char* kDoneTitle = "Gata";

// The player's view: black, showing the video's still or a play mark, and, in full screen, a
// bar at the top with the "Gata" button.
class MoviePlayerView : public ui::View {
 public:
  MoviePlayerView();
  std::string kind() const override { return "MoviePlayer"; }
  void layoutSubviews() override;

  // The video's still (nothing: the dark frame with the play mark).
  void setStill(ui::ImageRef still);
  const std::shared_ptr<ui::ImageView>& stillView() const { return still_; }
  const std::shared_ptr<ui::ImageView>& playMark() const { return playMark_; }
  const std::shared_ptr<ui::View>& controlsBar() const { return bar_; }
  const std::shared_ptr<ui::Button>& doneButton() const { return done_; }
  void setControlsShown(bool shown);

 private:
  std::shared_ptr<ui::ImageView> still_;
  std::shared_ptr<ui::ImageView> playMark_;
  std::shared_ptr<ui::View> bar_;
  std::shared_ptr<ui::Button> done_;
};

class MoviePlayerController : public std::enable_shared_from_this<MoviePlayerController> {
 public:
  // Loading the content takes a turn of the main queue; then, with autoplay on (the default),
  // playback starts by itself.
  static std::shared_ptr<MoviePlayerController> make(std::string contentURL);
  ~MoviePlayerController();

  const std::string& contentURL() const { return url_; }
  ControlStyle controlStyle() const { return style_; }
  void setControlStyle(ControlStyle style);
  bool shouldAutoplay() const { return autoplay_; }
  void setShouldAutoplay(bool autoplay) { autoplay_ = autoplay; }

  const std::shared_ptr<MoviePlayerView>& view() const { return view_; }

  // Full screen: the player's view covers its window, bars included, for as long as it lasts;
  // then it returns to the view it was in.
  bool isFullscreen() const { return fullscreen_; }
  void setFullscreen(bool fullscreen, bool animated);

  void play();
  void pause();
  // Stopping from code posts no notification.
  void stop();
  PlaybackState playbackState() const { return state_; }
  bool isLoaded() const { return loaded_; }

  // Playback ends (the end of the movie, an error, or the person's "Gata"): the player stops,
  // leaves full screen and posts the notification. False when it was not playing or paused.
  bool finish(FinishReason reason);

  // Where the video's still comes from: the video service's image host for a link of that
  // service whose id is a plain one (videoLargeStillAddress, the still as large as a player
  // shows it); empty otherwise.
  static std::string stillAddressFor(const std::string& contentURL);

 private:
  explicit MoviePlayerController(std::string contentURL);
  void loaded();
  void fetchStill();
  void updateControls();

  std::string url_;
  ControlStyle style_ = ControlStyle::Default;
  bool autoplay_ = true;
  bool fullscreen_ = false;
  bool loaded_ = false;
  bool playWhenLoaded_ = false;
  PlaybackState state_ = PlaybackState::Stopped;
  std::shared_ptr<MoviePlayerView> view_;
  ui::Rect embeddedFrame_;
  std::weak_ptr<ui::View> embeddedParent_;
};

namespace simulation {
// The player that started playing last and is still playing or paused, or nullptr.
std::shared_ptr<MoviePlayerController> currentPlayer();
// That player's playback ends; false when no player is playing.
bool finishPlayback(FinishReason reason = FinishReason::PlaybackEnded);
// Tests: forget the players.
void resetMoviePlayers();
}  // namespace simulation

}  // namespace fm::media
