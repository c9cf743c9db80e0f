#include "core/TaskThreadsInternal.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace TaskThreads {
namespace {

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<void()>> queue;
    std::vector<std::thread> threads;
    // Threads waiting for a task (some may have been woken and not run yet).
    std::size_t idle = 0;
    bool stopping = false;

    void Loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            while (queue.empty() && !stopping) {
                ++idle;
                wake.wait(lock);
                --idle;
            }
            if (queue.empty()) return;
            std::packaged_task<void()> job = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }
};

// Never destroyed: the threads may outlive every static object's destructor (a
// library's statics are destroyed while the system holds its loader lock on some
// systems, where joining a thread would never return). Shutdown ends them in time.
Pool& ThePool()
{
    static Pool* pool = new Pool();
    return *pool;
}

} // namespace

std::future<void> Launch(std::function<void()> body)
{
    Pool& pool = ThePool();
    std::packaged_task<void()> job(std::move(body));
    std::future<void> future = job.get_future();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.queue.push_back(std::move(job));
    // Every queued task needs a thread of its own: a thread is started when the idle
    // ones are fewer than the tasks waiting for one.
    if (pool.idle >= pool.queue.size()) {
        pool.wake.notify_one();
    } else {
        try {
            pool.threads.emplace_back([&pool] { pool.Loop(); });
        } catch (...) {
            pool.queue.pop_back();
            throw;
        }
    }
    return future;
}

void Shutdown()
{
    Pool& pool = ThePool();
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        pool.stopping = true;
        threads.swap(pool.threads);
    }
    pool.wake.notify_all();
    for (std::thread& thread : threads) thread.join();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.stopping = false;
}

std::size_t ThreadCount()
{
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    return pool.threads.size();
}

} // namespace TaskThreads
