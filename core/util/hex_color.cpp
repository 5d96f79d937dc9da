#include "core/util/hex_color.h"

#include <string>

namespace tk {

namespace {

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

fm::Color colorWithHexString(std::string_view text) {
  while (!text.empty() && isTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && isTrimmed(text.back())) text.remove_suffix(1);
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (s.size() < 6) return kUnreadableHexColor;
  if (s.starts_with("0X")) s.erase(0, 2);
  if (s.size() != 6) return kUnreadableHexColor;
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    int high = hexDigit(s[2 * i]);
    int low = hexDigit(s[2 * i + 1]);
    // Six characters that are not all hexadecimal digits: the same gray as a text of another length.
    if (high < 0 || low < 0) return kUnreadableHexColor;
    channel[i] = high * 16 + low;
  }
  return fm::Color::rgb(channel[0], channel[1], channel[2]);
}

}  // namespace tk
