#pragma once

// A web view. This phone never goes to the network for it: loading HTML records the text (and
// the base address, if any), loading an address records the address; either way the delegate
// hears the start and then the finish on the main queue, as a page that loaded. Script the
// page would run is not run. What a network would do wrong is driven from outside: failLoad()
// reports the page (or what it loads, such as its scripts) as failed.
//
// What a page shows: a page of a kind the layers above know (they can fetch and play what it
// would) gets, once it has loaded, a view of what it would show, from the page content they
// install; any other page shows the web view's background.

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/result.h"
#include "platform/ui/view.h"

namespace fm::ui {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoad(WebView&, const Error& error) {}
};

class WebView : public View {
 public:
  WebView();
  explicit WebView(Rect frame);

  std::string kind() const override { return "WebView"; }
  // What a person sees of the page: its title, else its first text, else its address.
  std::string text() const override;

  std::weak_ptr<WebViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<WebViewDelegate> d) { delegate_ = std::move(d); }
  bool mediaPlaybackRequiresUserAction() const { return mediaNeedsAction_; }
  void setMediaPlaybackRequiresUserAction(bool on) { mediaNeedsAction_ = on; }
  bool allowsInlineMediaPlayback() const { return inlineMedia_; }
  void setAllowsInlineMediaPlayback(bool on) { inlineMedia_ = on; }
  bool scalesPageToFit() const { return scalesToFit_; }
  void setScalesPageToFit(bool on) { scalesToFit_ = on; }

  // `baseURL` empty = no base address.
  void loadHTMLString(std::string html, std::string baseURL = {});
  void loadRequest(std::string url);
  void stopLoading();
  bool isLoading() const { return loading_; }
  const std::string& loadedHTML() const { return html_; }
  const std::string& baseURL() const { return base_; }
  const std::string& url() const { return url_; }
  // How many pages were asked for (each load counts).
  int loadCount() const { return loads_; }
  // The page's <title>, and the text of its body without tags (entities of the five XML kinds
  // and &nbsp; read as what they stand for), for dumps and scripts.
  std::string pageTitle() const;
  std::string pageText() const;
  // The page, or something it loads, failed: a load still under way ends without its finish,
  // and the delegate hears webViewDidFailLoad. Answers false when no page was ever asked for.
  bool failLoad(const Error& error);

  // The view of what the loaded page shows (null while loading, after a failure, or for a page
  // no installed content knows).
  const ViewRef& pageContent() const { return content_; }
  // Builds the view of what a loaded page shows, or null for a page it does not know; one for
  // every web view, replacing the one installed before (nothing: no page shows anything).
  using PageContent = std::function<ViewRef(WebView&)>;
  static void setPageContent(PageContent content);

 private:
  void showPageContent();

  void beginLoad();

  std::weak_ptr<WebViewDelegate> delegate_;
  bool mediaNeedsAction_ = true;
  bool inlineMedia_ = false;
  bool scalesToFit_ = false;
  std::string html_, base_, url_;
  bool loading_ = false;
  int loads_ = 0;
  int generation_ = 0;
  ViewRef content_;
};

}  // namespace fm::ui
