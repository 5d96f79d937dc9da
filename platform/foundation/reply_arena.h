#pragma once

// The memory of one parsed reply: texts, lists and dictionaries are carved out of 1 MB chunks,
// and the chunks go back to one pool of the process when the last holder lets go, whichever thread
// that is. The next reply, parsed on whatever thread, then reuses pages that are already faulted
// in instead of asking the kernel again (a freed tree of a few megabytes is otherwise handed back
// and faulted in on every reply). A reply is parsed on one thread and let go on another as often
// as not (a serial queue's task runs on any worker of the pool), so a pool per thread would leave
// the parsing thread with none and keep chunks idle on every other.
//
// Counted by hand (retain/release), once per holder outside the arena; what lives inside the
// arena never counts it, so a reply does not keep itself alive.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fm {

namespace detail {
struct Container;
}

class ReplyArena {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
  // Chunks the process keeps for its next replies (a places update of 10,000 places, about
  // 11 MB of text, takes about 21); beyond that they go back to the system at once.
  static constexpr std::size_t kPooledChunks = 32;

  // A new arena held once by the caller.
  static ReplyArena* create();

  void retain() noexcept { holders_.fetch_add(1, std::memory_order_relaxed); }
  // The last release frees the arena; its chunks go to the pool.
  void release() noexcept;
  std::uint32_t holders() const noexcept { return holders_.load(std::memory_order_relaxed); }

  // `bytes` bytes aligned to `align` (a power of two, at most 16). Memory is not initialised.
  void* take(std::size_t bytes, std::size_t align = alignof(std::max_align_t));
  template <class T>
  T* takeArray(std::size_t n) {
    return static_cast<T*>(take(n * sizeof(T), alignof(T)));
  }
  // A copy of the text inside the arena.
  std::string_view copyText(std::string_view text);

  std::size_t chunkCount() const noexcept { return chunkCount_; }

  // The arena whose memory holds `p`: any place in a standard chunk, or the first thing carved
  // out of a larger one (chunks are aligned to their standard size and begin with their arena).
  static ReplyArena* of(const void* p) noexcept {
    auto chunk = reinterpret_cast<const Chunk*>(reinterpret_cast<std::uintptr_t>(p) & ~(kChunkBytes - 1));
    return chunk->arena;
  }

  // A container of this arena whose elements moved to the heap: they are freed with the arena.
  // Safe from any thread.
  void addMoved(detail::Container* c) noexcept;

  // Chunks kept in the pool, and chunks taken from the system so far (for tests and
  // measurements).
  static std::size_t pooledChunks();
  static std::size_t chunksMapped();

 private:
  struct Chunk {
    Chunk* previous;
    std::size_t bytes;  // usable bytes after the header
    ReplyArena* arena;
  };

  ReplyArena() = default;
  ~ReplyArena();
  void grow(std::size_t bytes, std::size_t align);

  std::atomic<std::uint32_t> holders_{1};
  Chunk* last_ = nullptr;
  char* at_ = nullptr;
  char* end_ = nullptr;
  std::size_t chunkCount_ = 0;
  std::atomic<detail::Container*> moved_{nullptr};
};

// One holder of an arena, as a value type.
class ArenaRef {
 public:
  ArenaRef() = default;
  // Adopts a holder count the caller already owns (as create() gives).
  static ArenaRef adopt(ReplyArena* arena) {
    ArenaRef r;
    r.arena_ = arena;
    return r;
  }
  ArenaRef(const ArenaRef& other) noexcept : arena_(other.arena_) {
    if (arena_) arena_->retain();
  }
  ArenaRef(ArenaRef&& other) noexcept : arena_(other.arena_) { other.arena_ = nullptr; }
  ArenaRef& operator=(ArenaRef other) noexcept {
    std::swap(arena_, other.arena_);
    return *this;
  }
  ~ArenaRef() {
    if (arena_) arena_->release();
  }
  ReplyArena* get() const noexcept { return arena_; }
  ReplyArena* operator->() const noexcept { return arena_; }
  explicit operator bool() const noexcept { return arena_ != nullptr; }

 private:
  ReplyArena* arena_ = nullptr;
};

}  // namespace fm
