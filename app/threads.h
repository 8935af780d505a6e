// Work shared among threads: the calling thread and threads − 1 others each
// run work() until it returns, taking its items from a counter they share,
// so that what they compute does not depend on the number of threads when
// each item's result has a place of its own. What the first of them throws
// is thrown here once all have stopped.
#ifndef ADAMOPT_APP_THREADS_H
#define ADAMOPT_APP_THREADS_H

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace adamopt::app {

template <class Work>
void onThreads(int threads, const Work& work)
{
    std::mutex lock;
    std::exception_ptr failure;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> held(lock);
            failure = failure ? failure : std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; t++) {
        pool.emplace_back(guarded);
    }
    guarded();
    for (std::thread& thread : pool) {
        thread.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

} // namespace adamopt::app

#endif
