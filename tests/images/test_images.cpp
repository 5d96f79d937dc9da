#include "tests/images/test_images.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace tk::testing {

namespace {

std::vector<std::uint8_t> pixels(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  return px;
}

void collect(void* context, void* data, int size) {
  auto* out = static_cast<fm::Bytes*>(context);
  auto* bytes = static_cast<std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

fm::Bytes pngBytes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  fm::Bytes out;
  auto px = pixels(w, h, r, g, b);
  stbi_write_png_to_func(collect, &out, w, h, 3, px.data(), w * 3);
  return out;
}

fm::Bytes jpegBytes(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  fm::Bytes out;
  auto px = pixels(w, h, r, g, b);
  stbi_write_jpg_to_func(collect, &out, w, h, 3, px.data(), 90);
  return out;
}

ImageServer::ImageServer() {
  server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    ++hits_[req.path];
    released_.wait(lock, [&] { return stopping_ || !held_[req.path]; });
    auto it = replies_.find(req.path);
    if (it == replies_.end()) {
      res.status = 404;
      res.set_content("no such picture", "text/plain");
      return;
    }
    res.status = it->second.status;
    res.set_content(it->second.body, "application/octet-stream");
  });
  // One request per connection, so stopping never waits for an idle keep-alive connection.
  server_.set_keep_alive_max_count(1);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ImageServer::~ImageServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  released_.notify_all();
  server_.stop();
  thread_.join();
}

void ImageServer::serve(const std::string& path, int status, const fm::Bytes& body) {
  std::lock_guard lock(mutex_);
  replies_[path] = Reply{status, std::string(body.begin(), body.end())};
}

void ImageServer::hold(const std::string& path) {
  std::lock_guard lock(mutex_);
  held_[path] = true;
}

void ImageServer::release(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    held_[path] = false;
  }
  released_.notify_all();
}

int ImageServer::hits(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = hits_.find(path);
  return it == hits_.end() ? 0 : it->second;
}

std::string ImageServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string closedPortURL(const std::string& path) {
  // Take a free port from the system and give it back unlistened: connecting there is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 9;  // discard: a fallback nobody serves here
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  if (fd >= 0) ::close(fd);
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace tk::testing
