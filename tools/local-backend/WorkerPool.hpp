// The HTTP server's workers: each accepted connection runs on a thread of its own, started when
// no thread is free, up to a ceiling; past it, connections wait for a thread in turn. So slow
// clients cannot take every worker from the rest, as they can from a fixed pool. Threads stay
// until shutdown. enqueue is called by the server's accepting thread, shutdown once by it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace local_backend {

class WorkerPool : public httplib::TaskQueue {
public:
    // `afterTask` runs on the worker after each connection's task.
    WorkerPool(std::size_t maxThreads, std::function<void()> afterTask);
    ~WorkerPool() override;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void enqueue(std::function<void()> task) override;
    // Runs what is queued, then joins every thread.
    void shutdown() override;

private:
    void Work();

    const std::size_t m_maxThreads;
    const std::function<void()> m_afterTask;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    std::size_t m_idle = 0;
    bool m_stopping = false;
};

} // namespace local_backend
