#pragma once

// The video page: one video of the video service, played in a web view through the service's
// embeddable player; opened from a place's page.

#include <memory>
#include <string>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"

namespace tk {

class TKYoutubeMoviesPlayerViewController : public fm::ui::ViewController, public fm::ui::WebViewDelegate {
 public:
  // `link`: the video's link; the part after its last "/" is the video id.
  static std::shared_ptr<TKYoutubeMoviesPlayerViewController> initWithYoutubeUrl(const std::string& link);
  explicit TKYoutubeMoviesPlayerViewController(std::string videoId);

  std::string kind() const override { return "TKYoutubeMoviesPlayerViewController"; }

  // The id of the video played.
  const std::string& youtubeUrl() const { return youtubeUrl_; }
  const std::shared_ptr<fm::ui::ActivityIndicatorView>& loader() const { return loader_; }
  const std::shared_ptr<fm::ui::WebView>& webView() const { return webView_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void webViewDidStartLoad(fm::ui::WebView&) override;
  void webViewDidFinishLoad(fm::ui::WebView&) override;
  // A page that fails leaves the black view without a message; the indicator stops, so the
  // page does not claim to be still loading.
  void webViewDidFailLoad(fm::ui::WebView&, const fm::Error&) override;

 private:
  std::string youtubeUrl_;
  std::shared_ptr<fm::ui::WebView> webView_;
  std::shared_ptr<fm::ui::ActivityIndicatorView> loader_;
};

// The id in a video link: what follows its last "/" (empty when it ends with one).
std::string videoIdFromLink(const std::string& link);
// The player page for a video, `width` × `height` points, loading the video service's player
// interface from its address.
std::string playerPageHTML(const std::string& videoId, double width, double height,
                           const std::string& playerInterfaceAddress);

}  // namespace tk
