// The workers behind parallel_for.
//
// Why our own few lines rather than a task library (oneTBB, OpenMP): every
// job here is a fixed list of chunks whose split is chosen by the caller, so
// work stealing and partitioners have nothing to decide; and the parallel code
// is checked under ThreadSanitizer, which sees the ordering that pthread mutexes
// and condition variables give but not that inside a task library built
// without it (a distribution's libtbb under TSan reports races between a
// parallel_for and the code around it). The workers are started at the first
// job that wants them and live until the process ends.
#include "parallel.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

int clamp_count(long count) { return int(std::clamp(count, 1L, long(max_thread_count))); }

int environment_count() {
    const char* text = std::getenv("VORK_THREADS");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long count = std::strtol(text, &end, 10);
    if (*end != '\0' || count < 1) return 0;
    return clamp_count(count);
}

std::atomic<int>& chosen_count() {
    static std::atomic<int> count{environment_count()};
    return count;
}

// True on a pool worker and in a caller while it runs its job's chunks.
thread_local bool inside_job = false;

// Under a limit on the address space (ulimit -v), every worker's stack is
// taken from what the coders could have used, and a thread that runs out of
// it where the C library must allocate for itself ends the process. So the
// stacks may take at most a part of the limit.
int affordable_workers() {
    constexpr rlim_t share_for_stacks = 8;
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return max_thread_count;
    static const std::size_t stack_size = [] {
        std::size_t size = 0;
        pthread_attr_t attributes;
        if (::pthread_getattr_default_np(&attributes) == 0) {
            ::pthread_attr_getstacksize(&attributes, &size);
            ::pthread_attr_destroy(&attributes);
        }
        return size > 0 ? size : std::size_t(8) << 20;
    }();
    return int(std::min<rlim_t>(limit.rlim_cur / share_for_stacks / stack_size, max_thread_count));
}

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    // False when another thread's job holds the workers.
    bool try_run(std::size_t chunks, parallel_detail::ChunkCall call, void* body, int threads) {
        std::unique_lock submit(submit_, std::try_to_lock);
        if (!submit.owns_lock()) return false;
        int helpers = int(std::min<std::size_t>(std::size_t(threads - 1), chunks - 1));
        {
            std::lock_guard lock(mutex_);
            start_workers(helpers);
            helpers = std::min(helpers, int(workers_.size()));
            call_ = call;
            body_ = body;
            chunks_ = chunks;
            next_.store(0, std::memory_order_relaxed);
            error_ = nullptr;
            joining_ = helpers;
            busy_ = helpers;
            ++generation_;
            published_.store(generation_, std::memory_order_release);
        }
        wake_.notify_all();
        inside_job = true;
        work();
        inside_job = false;
        std::exception_ptr error;
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return busy_ == 0; });
            error = error_;
            error_ = nullptr;
        }
        if (error) std::rethrow_exception(error);
        return true;
    }

    int worker_count() {
        std::lock_guard lock(mutex_);
        return int(workers_.size());
    }

    void fail_starts_after(int starts) {
        std::lock_guard lock(mutex_);
        starts_before_failing_ = starts;
    }

private:
    // A thread that cannot be had (no memory for its stack, the process's
    // thread limit) leaves the job to the workers there are, down to the
    // caller alone: the chunks give the same bits whoever runs them. The next
    // job tries again, since memory may have come back.
    void start_workers(int wanted) {
        if (int(workers_.size()) >= wanted) return;
        wanted = std::min(wanted, affordable_workers());
        try {
            while (int(workers_.size()) < wanted) {
                const int index = int(workers_.size());
                if (starts_before_failing_ == 0)
                    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
                if (starts_before_failing_ > 0) --starts_before_failing_;
                workers_.emplace_back([this, index] { serve(index); });
            }
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }

    void serve(int index) {
        inside_job = true;
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            if (generation_ == seen && !stopping_) {
                lock.unlock();
                spin_for_next(seen);
                lock.lock();
            }
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            if (index >= joining_) continue;
            lock.unlock();
            work();
            lock.lock();
            if (--busy_ == 0) done_.notify_one();
        }
    }

    // Jobs come in runs (a wavefront's diagonals, a transform's passes): a
    // worker that has just finished looks for the next job for a short while
    // before it sleeps, since waking from the condition variable costs tens of
    // microseconds. What decides is still generation_, read under the mutex.
    void spin_for_next(std::uint64_t seen) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
        while (published_.load(std::memory_order_acquire) == seen) {
            for (int pause = 0; pause < 64; ++pause) spin_pause();
            if (std::chrono::steady_clock::now() > until) return;
        }
    }

    static void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void work() {
        for (;;) {
            const std::size_t chunk = next_.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= chunks_) return;
            try {
                call_(body_, chunk);
            } catch (...) {
                next_.store(chunks_, std::memory_order_relaxed);
                std::lock_guard lock(mutex_);
                if (!error_) error_ = std::current_exception();
            }
        }
    }

    std::mutex submit_;  // one job at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    std::uint64_t generation_ = 0;
    std::atomic<std::uint64_t> published_{0};  // generation_, for the spinning workers
    int joining_ = 0;  // workers 0 .. joining_-1 take part in the job
    int busy_ = 0;     // of those, the ones not yet finished
    // The job; written under mutex_ before the workers are woken.
    parallel_detail::ChunkCall call_ = nullptr;
    void* body_ = nullptr;
    std::size_t chunks_ = 0;
    std::atomic<std::size_t> next_{0};
    std::exception_ptr error_;
    int starts_before_failing_ = -1;  // the test seam; negative: none fails
};

Pool& pool() {
    static Pool instance;
    return instance;
}

void run_in_order(std::size_t chunks, parallel_detail::ChunkCall call, void* body) {
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) call(body, chunk);
}

}  // namespace

int available_processors() {
    static const int count = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) return clamp_count(CPU_COUNT(&set));
        return clamp_count(long(std::thread::hardware_concurrency()));
    }();
    return count;
}

int thread_count() {
    if (inside_job) return 1;
    const int chosen = chosen_count().load(std::memory_order_relaxed);
    return chosen > 0 ? chosen : available_processors();
}

void set_thread_count(int count) { chosen_count().store(count <= 0 ? 0 : clamp_count(count), std::memory_order_relaxed); }

ThreadCountGuard::ThreadCountGuard(int count) : before_(chosen_count().load(std::memory_order_relaxed)) {
    set_thread_count(count);
}

ThreadCountGuard::~ThreadCountGuard() { chosen_count().store(before_, std::memory_order_relaxed); }

namespace parallel_detail {

void run_chunks(std::size_t chunks, ChunkCall call, void* body) {
    if (chunks == 0) return;
    const int threads = thread_count();
    if (threads == 1 || chunks == 1 || inside_job) return run_in_order(chunks, call, body);
    if (!pool().try_run(chunks, call, body, threads)) run_in_order(chunks, call, body);
}

void fail_worker_starts_after(int starts) { pool().fail_starts_after(starts); }

int worker_count() { return pool().worker_count(); }

}  // namespace parallel_detail
