#pragma once
// A parallel loop over a job cut into parts, done on the calling thread and
// on worker threads of the pool, and how many workers and parts a long text's
// job takes.
#include <cstddef>
#include <functional>

namespace rt {

// Texts from this long are worth workers: on a shorter one a job is over
// soon anyway.
constexpr size_t kLongText = 8 * 1024 * 1024;

// The workers a job over a text of this many bytes takes: none below
// kLongText, then one for every 4 MB, at most SpareProcessors.
unsigned WorkersFor(size_t bytes);

// The segments a job is cut into when this many workers take part beside
// the caller: four for each thread (the segments are of unequal work), or
// one without a worker.
size_t SegmentsWith(unsigned workers);
// The segments a text of this many bytes is done in, in parallel, when its
// work can be cut: SegmentsWith(WorkersFor(bytes)).
size_t SegmentsFor(size_t bytes);

// Does work(k) for every k below count, on the calling thread and up to
// workers worker threads in parallel, and returns when every one is done.
// It must not throw.
void ParallelFor(size_t count, unsigned workers, const std::function<void(size_t k)>& work);

// The same for work that may throw: a k whose work throws is left as it is,
// the others are done; false when any threw.
bool ParallelForCaught(size_t count, unsigned workers, const std::function<void(size_t k)>& work);

} // namespace rt
