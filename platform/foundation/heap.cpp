#include "platform/foundation/heap.h"

#include <cstdlib>  // defines __GLIBC__ on the C library that has mallopt
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fm::heap {

void useSteadyHeap() {
#if defined(__GLIBC__)
  // Setting the border fixes it: the library no longer moves it.
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
  // Freed memory at the top of the heap is kept up to 64 MB instead of 128 kB: work that frees
  // and takes again a few megabytes each time (a marker refresh, an update's import) reuses
  // pages already faulted in rather than handing them back and faulting them in again.
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

}  // namespace fm::heap
