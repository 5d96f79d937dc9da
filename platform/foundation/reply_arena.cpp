#include "platform/foundation/reply_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/foundation/value.h"

namespace fm {

namespace {

constexpr std::size_t kChunkBytes = ReplyArena::kChunkBytes;
constexpr std::size_t kHeader = 32;  // room for a chunk's header, keeping 16-byte alignment

// Standard-size chunks kept for the next replies. One lock, taken once per chunk (a megabyte of
// values) and once per reply let go: nothing on the path that carves values out of a chunk.
struct ChunkPool {
  std::mutex mutex;
  std::vector<void*> chunks;
  std::atomic<std::size_t> mapped{0};
};

// Never destroyed: a reply may be let go after static destruction began (a value held by a
// static object), and its chunks still have somewhere to go.
ChunkPool& pool() {
  static ChunkPool* p = [] {
    auto* made = new ChunkPool;
    made->chunks.reserve(ReplyArena::kPooledChunks);
    return made;
  }();
  return *p;
}

// `bytes` (a multiple of kChunkBytes) straight from the system, aligned to kChunkBytes, so that
// what is not kept goes back to the system when it is freed instead of staying in the heap.
void* mapChunk(std::size_t bytes) {
  const std::size_t span = bytes + kChunkBytes;
  void* p = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + kChunkBytes - 1) & ~(std::uintptr_t{kChunkBytes} - 1);
  if (aligned > start) ::munmap(p, aligned - start);
  if (std::size_t tail = start + span - (aligned + bytes); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
  pool().mapped.fetch_add(1, std::memory_order_relaxed);
  return reinterpret_cast<void*>(aligned);
}

// The whole size of a chunk with `usable` bytes after its header.
std::size_t chunkSpan(std::size_t usable) { return (kHeader + usable + kChunkBytes - 1) & ~(kChunkBytes - 1); }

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
  ChunkPool& kept = pool();
  Chunk* unmapped = nullptr;  // linked through `previous`
  {
    std::lock_guard lock(kept.mutex);
    for (Chunk* c = last_; c != nullptr;) {
      Chunk* previous = c->previous;
      if (c->bytes == kChunkBytes - kHeader && kept.chunks.size() < kPooledChunks) {
        kept.chunks.push_back(c);  // within the room reserved: nothing is allocated here
      } else {
        c->previous = unmapped;
        unmapped = c;
      }
      c = previous;
    }
  }
  while (unmapped != nullptr) {
    Chunk* next = unmapped->previous;
    ::munmap(unmapped, chunkSpan(unmapped->bytes));
    unmapped = next;
  }
}

std::size_t ReplyArena::pooledChunks() {
  std::lock_guard lock(pool().mutex);
  return pool().chunks.size();
}

std::size_t ReplyArena::chunksMapped() { return pool().mapped.load(std::memory_order_relaxed); }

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
  void* memory = nullptr;
  std::size_t usable;
  if (need <= kChunkBytes - kHeader) {
    usable = kChunkBytes - kHeader;
    ChunkPool& kept = pool();
    {
      std::lock_guard lock(kept.mutex);
      if (!kept.chunks.empty()) {
        memory = kept.chunks.back();
        kept.chunks.pop_back();
      }
    }
    if (memory == nullptr) memory = mapChunk(kChunkBytes);
  } else {
    // A text longer than a chunk gets a chunk of its own, not kept afterwards.
    usable = need;
    memory = mapChunk(chunkSpan(usable));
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
