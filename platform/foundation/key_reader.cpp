#include "platform/foundation/key_reader.h"

#include <algorithm>

namespace fm {

const ManyKeysObject* KeyReader::manyKeys(const Value& record) {
  if (!record.isObject()) return nullptr;
  const Object* object = record.objectRef().get();
  if (!object) return nullptr;
  // The class checked once: a dynamic cast for every record would cost as much as the read.
  if (manyKeysClass_ && typeid(*object) == *manyKeysClass_) return static_cast<const ManyKeysObject*>(object);
  const auto* many = dynamic_cast<const ManyKeysObject*>(object);
  if (many) manyKeysClass_ = &typeid(*object);
  return many;
}

void KeyReader::prefetchDict(const Dict& dict) const {
  const auto& items = dict.items();
  std::size_t last = 0;
  for (std::size_t at : dictPlaces_) last = std::max(last, at);
  const char* from = reinterpret_cast<const char*>(items.data());
  const char* to = reinterpret_cast<const char*>(items.data() + std::min(items.size(), last + 1));
  for (const char* p = from; p < to; p += 64) __builtin_prefetch(p);
}

void KeyReader::visitRecord(const Value& record, KeyVisitor visit) {
  if (record.isDict() && record.dictRef()) {
    static const Value kNone;
    const Dict& dict = *record.dictRef();
    const auto& items = dict.items();
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      std::size_t& at = dictPlaces_[k];
      if (at < items.size() && items[at].first == keys_[k]) {
        visit(k, items[at].second);
        continue;
      }
      // Another order: the key is looked for, and its place remembered for the next one.
      std::size_t found = items.size();
      if (items.size() <= kScannedDictionary) {
        for (std::size_t i = 0; i < items.size(); ++i) {
          if (items[i].first == keys_[k]) {
            found = i;
            break;
          }
        }
      }
      if (found < items.size()) {
        at = found;
        visit(k, items[found].second);
      } else {
        visit(k, items.size() <= kScannedDictionary ? kNone : dict.get(keys_[k]));
      }
    }
    return;
  }
  if (const ManyKeysObject* many = manyKeys(record)) {
    many->visitKeys(*this, visit);
    return;
  }
  for (std::size_t k = 0; k < keys_.size(); ++k) visit(k, record[keys_[k]]);
}

void ManyKeysObject::visitTextKeys(KeyReader& reader, TextVisitor visit) const {
  auto each = [&](std::size_t k, const Value& v) {
    if (v.isString()) visit(k, v.text());
  };
  visitKeys(reader, KeyVisitor{[](void* f, std::size_t k, const Value& v) { (*static_cast<decltype(each)*>(f))(k, v); },
                               &each});
}

void KeyReader::visitRecordTexts(const Value& record, TextVisitor visit) {
  if (const ManyKeysObject* many = manyKeys(record)) {
    many->visitTextKeys(*this, visit);
    return;
  }
  auto each = [&](std::size_t k, const Value& v) {
    if (v.isString()) visit(k, v.text());
  };
  visitRecord(record, KeyVisitor{[](void* f, std::size_t k, const Value& v) { (*static_cast<decltype(each)*>(f))(k, v); },
                                 &each});
}

}  // namespace fm
