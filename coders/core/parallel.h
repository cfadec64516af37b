// Work spread over the machine's cores.
//
// A job is a count of chunks, each one call body(chunk). The caller cuts its
// work into chunks that depend only on the size of the work (rows, blocks,
// points, never the number of threads), and each chunk writes only its own
// part of the result. The result is then the same bits whatever the thread
// count. A figure summed over the whole work is summed by the caller after the
// job, in the order its definition gives.
//
// The thread count is the number of processors this process may run on (its
// affinity mask), or VORK_THREADS=N from the environment (read once, at the
// first question), or set_thread_count(N) (tovtool --threads N). At 1 every
// chunk runs in the caller, in order: the path of a single thread.
//
// A job started from inside a chunk, or while another thread's job holds the
// workers, runs its chunks in the caller, in order. No chunk may wait for
// another chunk of its own job: a job must also be right run one chunk at a
// time. An exception thrown by a chunk stops the job's remaining chunks and is
// thrown again in the caller. A worker the system will not start (no memory
// for its stack, the thread limit) means a job with fewer threads, down to the
// caller alone, never an abort.
//
// The workers are plain threads waiting on a condition variable (parallel.cpp
// says why not a task library).
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

// How many threads a job may use, at least 1; 1 inside a chunk, where a job
// runs in order in the caller (so a coder called there takes its path for
// one thread).
int thread_count();
// 0 goes back to the default.
void set_thread_count(int count);
// The processors this process may run on.
int available_processors();
// The largest count set_thread_count and VORK_THREADS accept.
inline constexpr int max_thread_count = 256;

// Sets the thread count for the guard's lifetime, then puts back what it was.
class ThreadCountGuard {
public:
    explicit ThreadCountGuard(int count);
    ~ThreadCountGuard();
    ThreadCountGuard(const ThreadCountGuard&) = delete;
    ThreadCountGuard& operator=(const ThreadCountGuard&) = delete;

private:
    int before_;
};

namespace parallel_detail {
using ChunkCall = void (*)(void* body, std::size_t chunk);
void run_chunks(std::size_t chunks, ChunkCall call, void* body);

// For tests: after `starts` more worker starts every one fails as a thread the
// system refuses (negative: none fails again); and the workers started so far.
void fail_worker_starts_after(int starts);
int worker_count();
}  // namespace parallel_detail

// Calls body(chunk) for every chunk in [0, chunks), spread over the threads.
template <class Body>
void parallel_for(std::size_t chunks, Body&& body) {
    using Stored = std::remove_reference_t<Body>;
    auto call = [](void* stored, std::size_t chunk) { (*static_cast<Stored*>(stored))(chunk); };
    parallel_detail::run_chunks(chunks, call, const_cast<void*>(static_cast<const void*>(std::addressof(body))));
}

// Calls body(begin, end) for [0, count) cut into pieces of `grain` items, the
// last one shorter.
template <class Body>
void parallel_ranges(std::size_t count, std::size_t grain, Body&& body) {
    if (grain == 0) grain = 1;
    const std::size_t pieces = (count + grain - 1) / grain;
    parallel_for(pieces, [&](std::size_t piece) {
        const std::size_t begin = piece * grain;
        const std::size_t end = count - begin < grain ? count : begin + grain;
        body(begin, end);
    });
}
