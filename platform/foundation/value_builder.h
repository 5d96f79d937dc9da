#pragma once

// Writing values straight into a reply's arena, for the parser: nothing is counted, every
// container takes its memory once, and the caller fills the elements in place.

#include <cstring>
#include <string_view>

#include "platform/foundation/reply_arena.h"
#include "platform/foundation/value.h"

namespace fm::detail {

class ValueBuilder {
 public:
  using Kind = Value::Kind;
  using Own = Value::Own;

  // `out` is raw memory: these construct it.
  static void scalar(Value* out, Kind kind, long long i) {
    start(out, kind);
    out->i_ = i;
  }
  static void real(Value* out, double d) {
    start(out, Kind::Double);
    out->d_ = d;
  }
  static void text(Value* out, std::string_view s, ReplyArena& arena) {
    start(out, Kind::String);
    if (s.size() <= Value::kInlineBytes) {
      out->setInline(s);
    } else {
      out->length_ = static_cast<std::uint32_t>(s.size());
      out->own_ = Own::Borrowed;
      out->text_ = arena.copyText(s).data();
    }
  }
  // A text that lives as long as the process (a shared key).
  static void sharedText(Key* out, const char* data, std::size_t length) {
    Value* v = &out->text_;
    start(v, Kind::String);
    v->length_ = static_cast<std::uint32_t>(length);
    v->text_ = data;
  }
  static void keyText(Key* out, std::string_view s, ReplyArena& arena) { text(&out->text_, s, arena); }
  // Keys compare by address when both are shared.
  static bool isShared(const Key& k) { return k.text_.own_ == Own::None && !k.text_.inline_; }

  // A list of `n` elements in the arena; the caller constructs items[0..n) and then calls done.
  static Value* list(Value* out, ReplyArena& arena, std::size_t n) {
    List* list = new (arena.take(sizeof(List), alignof(List))) List();
    list->flags = Container::kInArena | Container::kArenaItems;
    list->elements = arena.takeArray<Value>(n);
    list->capacity = static_cast<std::uint32_t>(n);
    start(out, Kind::List);
    out->own_ = Own::Borrowed;
    out->list_ = list;
    return list->mutableData();
  }
  static void setCount(Value* list, std::size_t n) { list->list_->count = static_cast<std::uint32_t>(n); }

  static Field* dict(Value* out, ReplyArena& arena, std::size_t n) {
    Dict* dict = new (arena.take(sizeof(Dict), alignof(Dict))) Dict();
    dict->flags = Container::kInArena | Container::kArenaItems;
    dict->elements = arena.takeArray<Field>(n);
    dict->capacity = static_cast<std::uint32_t>(n);
    start(out, Kind::Dict);
    out->own_ = Own::Borrowed;
    out->dict_ = dict;
    return dict->mutableFields();
  }
  // The fields are filled: a large dictionary gets its look-up table, in the arena.
  static void finishDict(Value* out, std::size_t n, ReplyArena& arena) {
    Dict* dict = out->dict_;
    dict->count = static_cast<std::uint32_t>(n);
    if (n <= Dict::kLinearLimit) return;
    std::uint32_t capacity = 16;
    while (capacity < n * 2) capacity *= 2;
    dict->slots_ = arena.takeArray<std::uint32_t>(capacity);
    std::memset(dict->slots_, 0, capacity * sizeof(std::uint32_t));
    dict->slotCount_ = capacity;
    dict->slotsInArena_ = true;
    for (std::uint32_t i = 0; i < n; ++i) dict->insertSlot(i);
  }

 private:
  static void start(Value* out, Kind kind) {
    new (out) Value();
    out->kind_ = kind;
  }
};

}  // namespace fm::detail
