#pragma once
// The processors the program may use, and from them the worker threads a job
// may take beside its calling thread.

namespace rt {

// The processors the program may use: those of its CPU affinity, fewer when
// its control group sets a CPU quota below that. Read once.
unsigned UsableProcessors();

// The worker threads a job may use beside its calling thread: one for each
// usable processor but one, at most seven; none on one or two processors,
// where a worker would only take turns with the caller.
unsigned SpareProcessors();

// Caps SpareProcessors at most from now on (no workers with 0): for
// benchmarks and tests that compare a job with and without workers.
void LimitWorkers(unsigned most);

} // namespace rt
