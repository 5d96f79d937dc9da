#include "core/net/form_encoding.h"

#include "platform/foundation/text.h"

namespace tk {

std::string formEscape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (unsigned char c : bytes) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                 c == '-' || c == '.' || c == '_';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

std::string formText(const fm::Value& value) {
  // A sender that leaves a key out sends an empty value rather than a placeholder text.
  if (value.isAbsent()) return {};
  return value.description();
}

std::string formValue(const fm::Value& value, FormCharset charset) {
  std::string text = formText(value);
  if (charset == FormCharset::Ascii) text = fm::text::foldToAscii(text);
  return formEscape(text);
}

std::string joinForm(const std::vector<FormPair>& pairs) {
  std::string body;
  for (const auto& [key, value] : pairs) {
    if (!body.empty()) body.push_back('&');
    body += key;
    body.push_back('=');
    body += value;
  }
  return body;
}

}  // namespace tk
