#pragma once

// The process's heap as the application runs it.

namespace fm::heap {

// A block of up to 4 MB comes from the heap, and its memory is reused when it is freed, up to
// 64 MB of it kept free at the heap's top; a larger block is taken from the system and goes back
// to it when it is freed. Left to itself the C library moves the border up to the size of
// whatever large block was freed last and gives back all but 128 kB of a freed top at once, so
// the same work reuses warm memory or faults in fresh pages depending on what ran before it (a
// first marker refresh over 100,000 places took 25 ms or 60 to 110 ms), and blocks of a few
// megabytes freed after every places update stayed in the heap in pieces (the resident size grew
// with each update). Called once at launch, before the application allocates much; calling it
// again changes nothing.
void useSteadyHeap();

}  // namespace fm::heap
