#include "platform/foundation/reply_arena.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace fm {

namespace {

constexpr std::size_t kHeader = 16;  // room for a chunk's header, keeping 16-byte alignment

// Standard-size chunks a thread keeps; freed when the thread ends.
struct ChunkPool {
  std::vector<void*> chunks;
  ~ChunkPool() {
    for (void* c : chunks) ::operator delete(c);
  }
};

ChunkPool& pool() {
  thread_local ChunkPool p;
  return p;
}

}  // namespace

ReplyArena* ReplyArena::create() { return new ReplyArena(); }

void ReplyArena::release() noexcept {
  if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

ReplyArena::~ReplyArena() {
  ChunkPool& kept = pool();
  for (Chunk* c = last_; c != nullptr;) {
    Chunk* previous = c->previous;
    if (c->bytes == kChunkBytes - kHeader && kept.chunks.size() < kPooledChunksPerThread) {
      kept.chunks.push_back(c);
    } else {
      ::operator delete(c);
    }
    c = previous;
  }
}

std::size_t ReplyArena::pooledChunksOfThisThread() { return pool().chunks.size(); }

void* ReplyArena::take(std::size_t bytes, std::size_t align) {
  auto at = reinterpret_cast<std::uintptr_t>(at_);
  std::uintptr_t aligned = (at + align - 1) & ~(std::uintptr_t(align) - 1);
  if (at_ == nullptr || aligned + bytes > reinterpret_cast<std::uintptr_t>(end_)) {
    grow(bytes, align);
    at = reinterpret_cast<std::uintptr_t>(at_);
    aligned = (at + align - 1) & ~(std::uintptr_t(align) - 1);
  }
  at_ = reinterpret_cast<char*>(aligned + bytes);
  return reinterpret_cast<void*>(aligned);
}

void ReplyArena::grow(std::size_t bytes, std::size_t align) {
  static_assert(sizeof(Chunk) <= kHeader);
  std::size_t need = bytes + align;
  void* memory;
  std::size_t usable;
  ChunkPool& kept = pool();
  if (need <= kChunkBytes - kHeader) {
    usable = kChunkBytes - kHeader;
    if (!kept.chunks.empty()) {
      memory = kept.chunks.back();
      kept.chunks.pop_back();
    } else {
      memory = ::operator new(kChunkBytes);
    }
  } else {
    // A text longer than a chunk gets a chunk of its own, not kept afterwards.
    usable = need;
    memory = ::operator new(kHeader + need);
  }
  auto* chunk = static_cast<Chunk*>(memory);
  chunk->previous = last_;
  chunk->bytes = usable;
  last_ = chunk;
  at_ = static_cast<char*>(memory) + kHeader;
  end_ = at_ + usable;
  ++chunkCount_;
}

std::string_view ReplyArena::copyText(std::string_view text) {
  if (text.empty()) return {};
  char* p = static_cast<char*>(take(text.size(), 1));
  std::memcpy(p, text.data(), text.size());
  return {p, text.size()};
}

}  // namespace fm
