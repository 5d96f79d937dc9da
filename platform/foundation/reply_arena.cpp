#include "platform/foundation/reply_arena.h"

#include <cstdlib>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/foundation/value.h"

namespace fm {

namespace {

constexpr std::size_t kHeader = 32;  // room for a chunk's header, keeping 16-byte alignment

// Standard-size chunks a thread keeps; freed when the thread ends. A reply let go after that (a
// value held by a static object released at exit) frees its chunks straight away.
thread_local bool poolGone = false;

struct ChunkPool {
  std::vector<void*> chunks;
  ~ChunkPool() {
    for (void* c : chunks) std::free(c);
    chunks.clear();
    poolGone = true;
  }
};

ChunkPool* pool() {
  if (poolGone) return nullptr;
  thread_local ChunkPool p;
  return &p;
}

}  // namespace

ReplyArena* ReplyArena::create() { return new ReplyArena(); }

void ReplyArena::release() noexcept {
  if (holders_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

void ReplyArena::addMoved(detail::Container* c) noexcept {
  detail::Container* head = moved_.load(std::memory_order_relaxed);
  do {
    c->nextMoved = head;
  } while (!moved_.compare_exchange_weak(head, c, std::memory_order_release, std::memory_order_relaxed));
}

ReplyArena::~ReplyArena() {
  // What moved to the heap may hold other arenas and heap blocks: it goes first.
  for (detail::Container* c = moved_.load(std::memory_order_acquire); c != nullptr;) {
    detail::Container* next = c->nextMoved;
    detail::Container::freeMoved(c);
    c = next;
  }
  ChunkPool* kept = pool();
  for (Chunk* c = last_; c != nullptr;) {
    Chunk* previous = c->previous;
    if (kept != nullptr && c->bytes == kChunkBytes - kHeader && kept->chunks.size() < kPooledChunksPerThread) {
      kept->chunks.push_back(c);
    } else {
      std::free(c);
    }
    c = previous;
  }
}

std::size_t ReplyArena::pooledChunksOfThisThread() {
  ChunkPool* kept = pool();
  return kept != nullptr ? kept->chunks.size() : 0;
}

void* ReplyArena::take(std::size_t bytes, std::size_t align) {
  auto at = reinterpret_cast<std::uintptr_t>(at_);
  std::uintptr_t aligned = (at + align - 1) & ~(std::uintptr_t(align) - 1);
  if (at_ == nullptr || aligned + bytes > reinterpret_cast<std::uintptr_t>(end_)) {
    grow(bytes, align);
    at = reinterpret_cast<std::uintptr_t>(at_);
    aligned = (at + align - 1) & ~(std::uintptr_t(align) - 1);
  }
  at_ = reinterpret_cast<char*>(aligned + bytes);
  // A chunk of its own holds one thing only: the arena of a place is found from the chunk's
  // start, which is within reach only of what lies at the start of a larger chunk.
  if (last_->bytes != kChunkBytes - kHeader) at_ = end_;
  return reinterpret_cast<void*>(aligned);
}

void ReplyArena::grow(std::size_t bytes, std::size_t align) {
  static_assert(sizeof(Chunk) <= kHeader);
  std::size_t need = bytes + align;
  void* memory;
  std::size_t usable;
  ChunkPool* kept = pool();
  if (need <= kChunkBytes - kHeader) {
    usable = kChunkBytes - kHeader;
    if (kept != nullptr && !kept->chunks.empty()) {
      memory = kept->chunks.back();
      kept->chunks.pop_back();
    } else {
      memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
    }
  } else {
    // A text longer than a chunk gets a chunk of its own, not kept afterwards.
    usable = need;
    std::size_t whole = (kHeader + need + kChunkBytes - 1) & ~(kChunkBytes - 1);
    memory = std::aligned_alloc(kChunkBytes, whole);
  }
  if (memory == nullptr) throw std::bad_alloc();
  auto* chunk = static_cast<Chunk*>(memory);
  chunk->previous = last_;
  chunk->bytes = usable;
  chunk->arena = this;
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
