#include "platform/ui/web_view.h"

#include "platform/dispatch/dispatch.h"

namespace fm::ui {

WebView::WebView() = default;
WebView::WebView(Rect frame) : View(frame) {}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
  html_ = std::move(html);
  base_ = std::move(baseURL);
  url_.clear();
  beginLoad();
}

void WebView::loadRequest(std::string url) {
  url_ = std::move(url);
  html_.clear();
  base_.clear();
  beginLoad();
}

void WebView::stopLoading() {
  ++generation_;
  loading_ = false;
}

void WebView::beginLoad() {
  ++loads_;
  int generation = ++generation_;
  loading_ = true;
  // As on the phone, the delegate hears about the load after the call that asked for it.
  std::weak_ptr<View> weak = weak_from_this();
  dispatch::async(dispatch::main(), [weak, generation] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self || self->generation_ != generation) return;
    if (auto d = self->delegate_.lock()) d->webViewDidStartLoad(*self);
    if (self->generation_ != generation) return;
    dispatch::async(dispatch::main(), [weak, generation] {
      auto self = std::static_pointer_cast<WebView>(weak.lock());
      if (!self || self->generation_ != generation) return;
      self->loading_ = false;
      if (auto d = self->delegate_.lock()) d->webViewDidFinishLoad(*self);
    });
  });
}

}  // namespace fm::ui
