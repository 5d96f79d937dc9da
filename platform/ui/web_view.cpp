#include "platform/ui/web_view.h"

#include "platform/dispatch/dispatch.h"
#include "platform/foundation/text.h"

namespace fm::ui {

namespace {

WebView::PageContent& installedContent() {
  static WebView::PageContent content;
  return content;
}

}  // namespace

void WebView::setPageContent(PageContent content) { installedContent() = std::move(content); }

void WebView::showPageContent() {
  if (content_) content_->removeFromSuperview();
  content_ = nullptr;
  if (!loading_ && loads_ > 0 && installedContent()) content_ = installedContent()(*this);
  if (content_) addSubview(content_);
}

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

namespace {

std::string decodeEntities(std::string s) {
  static const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"},   {"&gt;", ">"},   {"&quot;", "\""}, {"&#39;", "'"},
      {"&apos;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) s = text::replacingMatches(s, from, to);
  return s;
}

std::string collapsedSpace(const std::string& s) {
  return text::replacingMatches(text::replacingMatches(s, "\\s+", " "), "^ | $", "");
}

}  // namespace

std::string WebView::pageTitle() const {
  std::string title = text::replacingMatches(html_, "(?is)^.*?<title[^>]*>(.*?)</title>.*$", "$1");
  if (title == html_) return {};  // no title element
  return collapsedSpace(decodeEntities(text::replacingMatches(title, "<[^>]+>", "")));
}

std::string WebView::pageText() const {
  // Scripts and styles are not text; the head holds none a person sees.
  std::string body = text::replacingMatches(html_, "(?is)<(script|style|head)\\b.*?</\\1\\s*>", " ");
  return collapsedSpace(decodeEntities(text::replacingMatches(body, "<[^>]+>", " ")));
}

std::string WebView::text() const {
  if (std::string title = pageTitle(); !title.empty()) return title;
  if (std::string body = pageText(); !body.empty()) {
    if (body.size() <= 80) return body;
    std::size_t cut = 80;
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return body.substr(0, cut) + "…";
  }
  return url_;
}

bool WebView::failLoad(const Error& error) {
  if (loads_ == 0) return false;
  ++generation_;
  loading_ = false;
  auto keep = weak_from_this().lock();
  if (content_) content_->removeFromSuperview();
  content_ = nullptr;
  if (auto d = delegate_.lock()) d->webViewDidFailLoad(*this, error);
  return true;
}

void WebView::stopLoading() {
  ++generation_;
  loading_ = false;
}

void WebView::beginLoad() {
  ++loads_;
  int generation = ++generation_;
  loading_ = true;
  showPageContent();  // the previous page's goes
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
      self->showPageContent();
      if (auto d = self->delegate_.lock()) d->webViewDidFinishLoad(*self);
    });
  });
}

}  // namespace fm::ui
