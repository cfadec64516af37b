/*
 * Checks the job runner behind parallel_for and parallel_ranges: which chunks run, on which
 * threads, in what order, and what is left after a failure. A ThreadCountGuard sets the thread
 * count for its scope, so it has to be built before the job it is meant for. Chunk bodies mostly
 * write only their own element of a vector sized beforehand and need no lock; what they share is
 * atomic or under a mutex. Worker threads outlive the job that started them, so the last tests
 * compare worker counts with the one found at their start, not with zero.
 */
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "parallel.h"
#include "threads_support.h"

TEST(Parallel, EveryChunkRunsOnceAtEveryThreadCount) {
    for (int threads : thread_counts)
        for (std::size_t chunks : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(7), std::size_t(1000)}) {
            ThreadCountGuard guard(threads);
            // A plain int per chunk is enough, as no two chunks share an element: a skipped chunk
            // leaves 0 and a repeated one gives 2. With no chunks both vectors are empty, and a
            // body run at all would write outside.
            std::vector<int> runs(chunks, 0);
            parallel_for(chunks, [&](std::size_t chunk) { ++runs[chunk]; });
            EXPECT_EQ(runs, std::vector<int>(chunks, 1)) << threads << " threads, " << chunks << " chunks";
        }
}

// A count of 101 in grains of 10 makes ten full pieces and an eleventh, 100..101, holding the one
// element left over.
TEST(Parallel, RangesCoverTheCountInPiecesOfTheGrain) {
    ThreadCountGuard guard(3);
    std::vector<int> covered(101, 0);
    std::atomic<int> pieces{0};
    parallel_ranges(covered.size(), 10, [&](std::size_t begin, std::size_t end) {
        EXPECT_TRUE(end - begin == 10 || (begin == 100 && end == 101)) << begin << ".." << end;
        for (std::size_t i = begin; i < end; ++i) ++covered[i];
        ++pieces;
    });
    EXPECT_EQ(covered, std::vector<int>(101, 1));
    EXPECT_EQ(pieces.load(), 11);
}

TEST(Parallel, OneThreadRunsTheChunksInOrderInTheCaller) {
    ThreadCountGuard guard(1);
    std::vector<std::size_t> order;
    const auto caller = std::this_thread::get_id();
    parallel_for(50, [&](std::size_t chunk) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        // No lock around push_back, since with one thread the caller runs every chunk itself.
        order.push_back(chunk);
    });
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(order.size(), 50u);
}

TEST(Parallel, SeveralThreadsShareTheWork) {
    ThreadCountGuard guard(4);
    std::atomic<int> arrived{0};
    std::atomic<bool> shared{false};
    // Each of the first chunks waits a while for a second one to arrive; with
    // one thread only, it gives up and the flag stays false.
    parallel_for(4, [&](std::size_t) {
        ++arrived;
        for (int spin = 0; spin < 2000 && arrived.load() < 2; ++spin) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (arrived.load() >= 2) shared = true;
    });
    EXPECT_TRUE(shared.load());
}

// The inner job stays on the thread of its outer chunk, so inner[outer] has a single writer and
// can grow without a lock, and its chunks arrive as 0 to 4.
TEST(Parallel, AJobInsideAChunkRunsInOrderInThatChunk) {
    ThreadCountGuard guard(4);
    std::vector<std::vector<std::size_t>> inner(8);
    parallel_for(inner.size(), [&](std::size_t outer) {
        const auto here = std::this_thread::get_id();
        parallel_for(5, [&](std::size_t chunk) {
            EXPECT_EQ(std::this_thread::get_id(), here);
            inner[outer].push_back(chunk);
        });
    });
    for (const auto& chunks : inner) EXPECT_EQ(chunks, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(Parallel, JobsFromSeveralThreadsAtOnceAllComplete) {
    ThreadCountGuard guard(4);
    std::vector<std::thread> callers;
    std::vector<long> sums(6, 0);
    for (std::size_t c = 0; c < sums.size(); ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 20; ++round) {
                std::vector<long> parts(64, 0);
                parallel_for(parts.size(), [&](std::size_t chunk) { parts[chunk] = long(chunk) * long(c + 1); });
                for (long part : parts) sums[c] += part;
            }
        });
    for (std::thread& caller : callers) caller.join();
    // Chunk numbers 0 to 63 add up to 2016, so caller c gets 2016 * (c + 1) a round for 20 rounds:
    // 120960 for c = 2.
    for (std::size_t c = 0; c < sums.size(); ++c) EXPECT_EQ(sums[c], 20L * 2016L * long(c + 1));
}

// The exception may be thrown on a worker but has to surface from parallel_for in the caller. The
// second job, at the same thread count, shows that nothing of the failed one lingers: all 100
// chunks run.
TEST(Parallel, AChunksExceptionReachesTheCallerAndThePoolGoesOn) {
    for (int threads : thread_counts) {
        ThreadCountGuard guard(threads);
        EXPECT_THROW(parallel_for(100,
                                  [](std::size_t chunk) {
                                      if (chunk == 37) throw std::runtime_error("chunk 37");
                                  }),
                     std::runtime_error);
        std::atomic<int> runs{0};
        parallel_for(100, [&](std::size_t) { ++runs; });
        EXPECT_EQ(runs.load(), 100) << threads << " threads";
    }
}

TEST(Parallel, ThreadCountIsClampedAndZeroMeansTheDefault) {
    {
        ThreadCountGuard guard(100000);
        EXPECT_EQ(thread_count(), max_thread_count);
    }
    ThreadCountGuard guard(0);
    EXPECT_GE(thread_count(), 1);
    // When the number of processors is unknown (0), the two bounds together demand exactly one
    // thread.
    EXPECT_LE(thread_count(), available_processors() > 0 ? max_thread_count : 1);
}

// A chunk sees a count of 1 even when the caller runs it, and the caller sees its own 4 again once
// the job is over.
TEST(Parallel, InsideAChunkTheThreadCountIsOne) {
    ThreadCountGuard guard(4);
    std::vector<int> seen(16, 0);
    parallel_for(seen.size(), [&](std::size_t chunk) { seen[chunk] = thread_count(); });
    EXPECT_EQ(seen, std::vector<int>(16, 1));
    EXPECT_EQ(thread_count(), 4);
}

namespace {

// Lets only the given number of further worker starts succeed while it lives; the destructor's -1
// lifts the limit. Copying is deleted because a copy's destructor would lift it too early.
class FailingWorkerStarts {
public:
    explicit FailingWorkerStarts(int allowed) { parallel_detail::fail_worker_starts_after(allowed); }
    ~FailingWorkerStarts() { parallel_detail::fail_worker_starts_after(-1); }
    FailingWorkerStarts(const FailingWorkerStarts&) = delete;
    FailingWorkerStarts& operator=(const FailingWorkerStarts&) = delete;
};

}  // namespace

TEST(Parallel, WorkersThatCannotStartLeaveTheJobToFewerThreads) {
    // Down to the caller alone (0), one worker, some of those wanted.
    for (int allowed : {0, 1, 3}) {
        const int before = parallel_detail::worker_count();
        FailingWorkerStarts failing(allowed);
        // Asks for eight workers more than there are, beyond any of the allowed starts. Those that
        // do start stay, so the next pass begins with a larger count.
        ThreadCountGuard guard(before + 9);
        std::vector<int> result(5000, 0);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        parallel_for(result.size(), [&](std::size_t chunk) {
            // The + 1 keeps every value above 0, so a chunk that never ran cannot pass for one
            // that did.
            result[chunk] = int(chunk * 7 % 1000) + 1;
            std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        std::vector<int> expected(result.size());
        for (std::size_t chunk = 0; chunk < expected.size(); ++chunk) expected[chunk] = int(chunk * 7 % 1000) + 1;
        EXPECT_EQ(result, expected) << allowed << " starts allowed";
        EXPECT_EQ(parallel_detail::worker_count(), before + allowed);
        // An upper bound only, the 1 being the caller: a worker may wake too late to get a chunk.
        EXPECT_LE(int(threads.size()), before + allowed + 1);
        // Only without any worker, old or new, must the caller have run everything.
        if (before + allowed == 0) {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

TEST(Parallel, AfterAFailedStartTheNextJobTriesAgain) {
    const int before = parallel_detail::worker_count();
    ThreadCountGuard guard(before + 3);
    {
        FailingWorkerStarts failing(0);
        parallel_for(100, [](std::size_t) {});
        EXPECT_EQ(parallel_detail::worker_count(), before);
    }
    std::atomic<int> runs{0};
    parallel_for(100, [&](std::size_t) { ++runs; });
    EXPECT_EQ(runs.load(), 100);
    // The caller is one of the before + 3 threads, so before + 2 are workers.
    EXPECT_EQ(parallel_detail::worker_count(), before + 2) << "the workers the thread count asks for";
}
