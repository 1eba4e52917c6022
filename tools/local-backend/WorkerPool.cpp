/*
 * Queues tasks under one mutex and runs them on threads that live until shutdown. `enqueue` starts
 * a thread only when queued tasks outnumber free ones; `Work` drains the queue before it heeds the
 * stop flag.
 */
#include "local-backend/WorkerPool.hpp"

namespace local_backend {

WorkerPool::WorkerPool(std::size_t maxThreads, std::function<void()> afterTask)
    : m_maxThreads(maxThreads), m_afterTask(std::move(afterTask)) {}

WorkerPool::~WorkerPool() {
    shutdown();
}

void WorkerPool::enqueue(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    // `m_idle` also counts threads started but not yet running. With one free thread, a first task
    // gives 1 > 1 and starts none; a second queued before it wakes gives 2 > 1.
    if (m_tasks.size() > m_idle && m_threads.size() < m_maxThreads) {
        ++m_idle; // it takes a task as soon as it runs
        m_threads.emplace_back([this] { Work(); });
    }
    m_wake.notify_one();
}

void WorkerPool::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        // Already joined threads are skipped, so the destructor may repeat an explicit shutdown.
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void WorkerPool::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_tasks.empty() || m_stopping; });
        if (m_tasks.empty()) {
            --m_idle;
            return;
        }
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        --m_idle;
        // Released while the task runs, so other workers and `enqueue` can proceed.
        lock.unlock();
        task();
        m_afterTask();
        lock.lock();
        ++m_idle;
    }
}

} // namespace local_backend
