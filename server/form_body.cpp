#include "server/form_body.h"

namespace fishmap::server {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes a form encoder may leave as they are. Everything else (space, '#', controls, non-ASCII)
// has to arrive percent-encoded.
bool allowedRaw(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case '*':
    case '-':
    case '.':
    case '_':
    case '~':
    case '+':
    case '%':
    case '!':
    case '\'':
    case '(':
    case ')':
    case ',':
    case '/':
    case ':':
    case ';':
    case '@':
    case '?':
      return true;
    default:
      return false;
  }
}

bool decode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (!allowedRaw(static_cast<unsigned char>(c))) return false;
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= in.size()) return false;
      const int hi = hexDigit(in[i + 1]);
      const int lo = hexDigit(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return true;
}

bool validKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

const std::string& FormBody::get(std::string_view key) const {
  static const std::string empty;
  auto it = fields.find(key);
  return it == fields.end() ? empty : it->second;
}

bool isWellFormedUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

FormParse parseFormBody(std::string_view raw) {
  FormParse result;
  if (raw.empty()) {
    result.error = "Cererea nu are conținut.";
    return result;
  }
  FormBody body;
  std::size_t start = 0;
  while (start <= raw.size()) {
    std::size_t end = raw.find('&', start);
    if (end == std::string_view::npos) end = raw.size();
    const std::string_view pair = raw.substr(start, end - start);
    const std::size_t eq = pair.find('=');
    if (pair.empty() || eq == std::string_view::npos || pair.find('=', eq + 1) != std::string_view::npos) {
      result.error = "Conținutul cererii nu este un formular valid.";
      return result;
    }
    std::string key;
    std::string value;
    if (!decode(pair.substr(0, eq), key) || !validKey(key)) {
      result.error = "Conținutul cererii are o cheie invalidă.";
      return result;
    }
    if (!decode(pair.substr(eq + 1), value)) {
      result.error = "Valoarea câmpului „" + key + "” nu este codificată corect.";
      return result;
    }
    if (!isWellFormedUtf8(value) || value.find('\0') != std::string::npos) {
      result.error = "Valoarea câmpului „" + key + "” nu este text UTF-8 valid.";
      return result;
    }
    if (!body.fields.emplace(std::move(key), std::move(value)).second) {
      result.error = "Un câmp apare de două ori în cerere.";
      return result;
    }
    if (end == raw.size()) break;
    start = end + 1;
  }
  result.body = std::move(body);
  return result;
}

}  // namespace fishmap::server
