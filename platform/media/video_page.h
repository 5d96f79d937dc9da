#pragma once

// What a web view shows of the video service's player page. The web view runs no script, so it
// reads from the page what the service's player interface would make of it: the player that the
// page creates in one of its elements, its width and height and the video's id. Where the page
// shows, the player shows the video's still under a play mark, in the part of the player's frame
// that can be seen (a player taller than the screen's free space keeps its still above the bars
// that cover the rest); a tap on it plays the video in the movie player, full screen, until its
// playback ends.
//
// Only pages that load the player interface from the video service the settings name are read
// so; any other page keeps the web view's plain background.

#include <memory>
#include <optional>
#include <string>

#include "platform/media/movie_player.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "platform/ui/web_view.h"

namespace fm::media {

struct PlayerPage {
  std::string element;  // the id of the element the player goes into
  std::string videoId;
  double width = 0, height = 0;
};

// The player a page creates, when it loads the video service's player interface from
// `interfaceAddress` and holds the element it names; nothing otherwise.
std::optional<PlayerPage> playerPageIn(const std::string& html, const std::string& interfaceAddress);

class VideoPlayerPageView : public ui::View {
 public:
  // Asks for the video's still at once.
  static std::shared_ptr<VideoPlayerPageView> make(PlayerPage page);
  explicit VideoPlayerPageView(PlayerPage page);
  ~VideoPlayerPageView() override;

  std::string kind() const override { return "VideoPlayerPage"; }
  std::string text() const override { return page_.videoId; }
  const PlayerPage& page() const { return page_; }
  const std::shared_ptr<ui::ImageView>& stillView() const { return still_; }
  const std::shared_ptr<ui::ImageView>& playMark() const { return playMark_; }
  // The player of the video while it plays (null before the first tap and once playback ended).
  const std::shared_ptr<MoviePlayerController>& player() const { return player_; }
  // Where the still and its mark stand: the player's frame within what its superviews show.
  ui::Rect visibleArea() const;

  void layoutSubviews() override;
  bool handleTap(ui::Point point) override;
  void didMoveToWindow() override { setNeedsLayout(); }
  // Plays the video in the movie player, full screen.
  void play();

 private:
  void fetchStill();
  void playbackFinished();
  // What the notification centre knows this view by (the address it registered under).
  const void* observerKey() const { return static_cast<const View*>(this); }

  PlayerPage page_;
  std::shared_ptr<ui::ImageView> still_;
  std::shared_ptr<ui::ImageView> playMark_;
  std::shared_ptr<MoviePlayerController> player_;
};

// What a loaded page shows, for WebView::setPageContent: the player page's view for the video
// service's player page, nothing for any other page.
ui::ViewRef videoServicePageContent(ui::WebView& webView);
// Installs it for every web view.
void installVideoServicePages();

}  // namespace fm::media
