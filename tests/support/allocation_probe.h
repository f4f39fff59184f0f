// Counts the allocations, frees and mutex locks made on threads while they are marked, for the
// test that the sound callbacks do neither (plain builds only: the sanitizers have allocators of
// their own).
#pragma once

#include <cstddef>

// Marks or unmarks the calling thread.
void MarkThread(bool marked);
struct ProbeCounts {
    std::size_t allocations = 0;  // malloc, calloc, realloc, free (and so new and delete)
    std::size_t locks = 0;        // pthread_mutex_lock (and so std::mutex)
    std::size_t markedCalls = 0;  // how many times a thread was marked
};
ProbeCounts ProbeCounted();
void ResetProbe();
