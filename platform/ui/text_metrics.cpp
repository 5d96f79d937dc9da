#include "platform/ui/text_metrics.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace fm::ui {

namespace {

std::mutex& measurerMutex() {
  static std::mutex m;
  return m;
}
TextMeasurer& installed() {
  static TextMeasurer m;
  return m;
}

// UTF-8 code points of a line (the estimate counts characters, not bytes).
std::vector<std::string> splitChars(const std::string& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

void setTextMeasurer(TextMeasurer measurer) {
  std::lock_guard lock(measurerMutex());
  installed() = std::move(measurer);
}

bool hasTextMeasurer() {
  std::lock_guard lock(measurerMutex());
  return static_cast<bool>(installed());
}

Size estimateText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode) {
  if (text.empty()) return {0, 0};
  const double charWidth = font.pointSize() * 0.5;
  const bool wraps = maxWidth > 0 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap);
  double widest = 0;
  int lines = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string para = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto chars = splitChars(para);
    double width = chars.size() * charWidth;
    if (!wraps || width <= maxWidth) {
      widest = std::max(widest, maxWidth > 0 && !wraps ? std::min(width, maxWidth) : width);
      ++lines;
    } else {
      const std::size_t perLine =
          std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(maxWidth / charWidth)));
      if (mode == LineBreakMode::CharWrap) {
        lines += static_cast<int>((chars.size() + perLine - 1) / perLine);
      } else {
        // Greedy word wrap; a word longer than a line breaks by characters.
        std::size_t used = 0;
        int n = 1;
        std::size_t i = 0;
        while (i < chars.size()) {
          std::size_t j = i;
          while (j < chars.size() && chars[j] != " ") ++j;
          std::size_t word = j - i;
          if (used > 0 && used + 1 + word > perLine) {
            ++n;
            used = 0;
          }
          if (used > 0) ++used;
          while (word > perLine) {
            word -= perLine - used;
            ++n;
            used = 0;
          }
          used += word;
          i = j + 1;
        }
        lines += n;
      }
      widest = std::max(widest, maxWidth);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {std::ceil(widest), std::ceil(lines * font.lineHeight())};
}

Size measureText(const std::string& text, const Font& font, double maxWidth, LineBreakMode mode) {
  TextMeasurer m;
  {
    std::lock_guard lock(measurerMutex());
    m = installed();
  }
  if (m) return m(text, font, maxWidth, mode);
  return estimateText(text, font, maxWidth, mode);
}

Size measureText(const std::string& text, const Font& font, Size box, LineBreakMode mode, int maxLines) {
  Size s = measureText(text, font, box.width, mode);
  double limit = box.height > 0 ? box.height : s.height;
  if (maxLines > 0) limit = std::min(limit, std::ceil(maxLines * font.lineHeight()));
  s.height = std::min(s.height, limit);
  return s;
}

}  // namespace fm::ui
