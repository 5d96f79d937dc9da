// Archived lists are stored in the local store (a place's photos, videos and comments) and in the
// preferences, so the format below must stay readable by every later version. Change it only by
// bumping the version byte and keeping a reader for the old one.
//
// Format, version 1. All numbers are little-endian.
//
//   archive    = "FMA" version(0x01) value        exactly one value, a list, and nothing after it
//   value      = tag payload
//     0x00  null                                  (no payload)
//     0x01  false                                 (no payload)
//     0x02  true                                  (no payload)
//     0x03  integer        int64, two's complement
//     0x04  floating point IEEE-754 binary64
//     0x05  text           u32 byte count, then the UTF-8 bytes
//     0x06  data           u32 byte count, then the bytes
//     0x07  date           IEEE-754 binary64, seconds since 1970-01-01 00:00 UTC
//     0x08  list           u32 element count, then each value
//     0x09  dictionary     u32 entry count, then for each entry: u32 key byte count, the key's
//                          UTF-8 bytes, the value; entries in the dictionary's own order
//
// Writing: an absent value inside a list is written as null (a list has no holes); absent values
// inside dictionaries do not exist. An object read by key is written as the dictionary of its keys.
// Containers nested deeper than kMaxDepth (only a list that holds itself gets there) are cut off
// as null.
//
// Reading is strict: an unknown tag, a count running past the end, nesting deeper than kMaxDepth,
// bytes after the root or a root that is not a list make the whole archive unreadable.

#include "platform/foundation/archive.h"

#include <bit>
#include <cstring>

namespace fm::archive {

namespace {

constexpr std::uint8_t kMagic[] = {'F', 'M', 'A', 0x01};
constexpr int kMaxDepth = 256;

enum Tag : std::uint8_t {
  kNull = 0x00,
  kFalse = 0x01,
  kTrue = 0x02,
  kInt = 0x03,
  kDouble = 0x04,
  kText = 0x05,
  kData = 0x06,
  kDate = 0x07,
  kList = 0x08,
  kDict = 0x09,
};

class Writer {
 public:
  Bytes out;

  void u8(std::uint8_t v) { out.push_back(v); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f64(double d) { u64(std::bit_cast<std::uint64_t>(d)); }
  void bytes(const void* data, std::size_t size) {
    u32(static_cast<std::uint32_t>(size));
    const auto* p = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), p, p + size);
  }

  void value(const Value& v, int depth) {
    using K = Value::Kind;
    switch (v.kind()) {
      case K::Absent:
      case K::Null:
        u8(kNull);
        return;
      case K::Bool:
        u8(v.boolValue() ? kTrue : kFalse);
        return;
      case K::Int:
        u8(kInt);
        u64(static_cast<std::uint64_t>(v.intValue()));
        return;
      case K::Double:
        u8(kDouble);
        f64(v.doubleValue());
        return;
      case K::String:
        u8(kText);
        bytes(v.text().data(), v.text().size());
        return;
      case K::Data:
        u8(kData);
        bytes(v.dataRef()->data(), v.dataRef()->size());
        return;
      case K::Date:
        u8(kDate);
        f64(v.date().seconds);
        return;
      case K::List:
        if (depth >= kMaxDepth) return u8(kNull);
        u8(kList);
        u32(static_cast<std::uint32_t>(v.listRef()->size()));
        for (const Value& item : *v.listRef()) value(item, depth + 1);
        return;
      case K::Dict:
        if (depth >= kMaxDepth) return u8(kNull);
        u8(kDict);
        u32(static_cast<std::uint32_t>(v.dictRef()->size()));
        for (const auto& [key, item] : v.dictRef()->items()) {
          bytes(key.data(), key.size());
          value(item, depth + 1);
        }
        return;
      case K::Object: {
        if (depth >= kMaxDepth) return u8(kNull);
        std::vector<std::pair<std::string, Value>> entries;
        for (const std::string& key : v.objectRef()->keys()) {
          Value item = v.objectRef()->valueForKey(key);
          if (!item.isAbsent()) entries.emplace_back(key, std::move(item));
        }
        u8(kDict);
        u32(static_cast<std::uint32_t>(entries.size()));
        for (const auto& [key, item] : entries) {
          bytes(key.data(), key.size());
          value(item, depth + 1);
        }
        return;
      }
    }
  }
};

class Reader {
 public:
  Reader(const Bytes& data) : p_(data.data()), end_(data.data() + data.size()) {}

  bool atEnd() const { return p_ == end_; }
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
  const std::string& failure() const { return failure_; }

  bool expectMagic() {
    if (remaining() < sizeof kMagic || std::memcmp(p_, kMagic, sizeof kMagic) != 0)
      return fail("not an archive of this format");
    p_ += sizeof kMagic;
    return true;
  }

  bool value(Value& out, int depth) {
    std::uint8_t tag = 0;
    if (!u8(tag)) return false;
    switch (tag) {
      case kNull:
        out = Value::null();
        return true;
      case kFalse:
      case kTrue:
        out = Value(tag == kTrue);
        return true;
      case kInt: {
        std::uint64_t n = 0;
        if (!u64(n)) return false;
        out = Value(static_cast<long long>(n));
        return true;
      }
      case kDouble:
      case kDate: {
        std::uint64_t n = 0;
        if (!u64(n)) return false;
        double d = std::bit_cast<double>(n);
        out = tag == kDate ? Value(Date{d}) : Value(d);
        return true;
      }
      case kText: {
        std::string s;
        if (!text(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case kData: {
        std::uint32_t n = 0;
        if (!u32(n) || n > remaining()) return fail("data runs past the end");
        out = Value(Bytes(p_, p_ + n));
        p_ += n;
        return true;
      }
      case kList: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        std::uint32_t n = 0;
        // Every element takes at least one byte, so a count beyond the bytes left is damage
        // (and must not make us reserve gigabytes).
        if (!u32(n) || n > remaining()) return fail("list count runs past the end");
        Value list = Value::newList();
        list.mutableList()->reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
          Value item;
          if (!value(item, depth + 1)) return false;
          list.mutableList()->push_back(std::move(item));
        }
        out = std::move(list);
        return true;
      }
      case kDict: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        std::uint32_t n = 0;
        if (!u32(n) || n > remaining() / 5) return fail("dictionary count runs past the end");
        Value dict = Value::newDict();
        for (std::uint32_t i = 0; i < n; ++i) {
          std::string key;
          Value item;
          if (!text(key) || !value(item, depth + 1)) return false;
          dict.mutableDict()->set(key, std::move(item));
        }
        out = std::move(dict);
        return true;
      }
      default:
        return fail("unknown tag " + std::to_string(tag));
    }
  }

 private:
  bool fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
    return false;
  }
  bool u8(std::uint8_t& v) {
    if (remaining() < 1) return fail("truncated");
    v = *p_++;
    return true;
  }
  bool u32(std::uint32_t& v) {
    if (remaining() < 4) return fail("truncated");
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
    p_ += 4;
    return true;
  }
  bool u64(std::uint64_t& v) {
    if (remaining() < 8) return fail("truncated");
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
    p_ += 8;
    return true;
  }
  bool text(std::string& s) {
    std::uint32_t n = 0;
    if (!u32(n) || n > remaining()) return fail("text runs past the end");
    s.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }

  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::string failure_;
};

}  // namespace

Bytes archiveList(const Value& list) {
  Writer w;
  w.out.assign(std::begin(kMagic), std::end(kMagic));
  w.value(list.isList() ? list : Value::newList(), 0);
  return std::move(w.out);
}

Result<Value> decodeList(const Bytes& data) {
  Reader r(data);
  Value root;
  if (!r.expectMagic() || !r.value(root, 0)) return Error{"archive", 1, r.failure()};
  if (!r.atEnd()) return Error{"archive", 2, "bytes after the archived list"};
  if (!root.isList()) return Error{"archive", 3, "the archive does not hold a list"};
  return root;
}

Value unarchiveList(const Bytes& data) {
  Result<Value> list = decodeList(data);
  return list.ok() ? *list : Value::newList();
}

}  // namespace fm::archive
