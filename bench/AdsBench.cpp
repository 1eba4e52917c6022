#include "engine/Clock.hpp"
#include "engine/Runtime.hpp"
#include "platform/admob/MainThreadDispatcher.hpp"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

constexpr int BATCH = 1000;

// A worker thread that queues BATCH actions each time it is told to, and says when it is done.
class Worker {
public:
    explicit Worker(std::function<void()> queueOne)
        : m_queueOne(std::move(queueOne)), m_thread([this] { Run(); }) {}
    ~Worker() {
        m_stop = true;
        m_go.release();
        m_thread.join();
    }

    void QueueBatch() {
        m_go.release();
        m_done.acquire();
    }

private:
    void Run() {
        while (true) {
            m_go.acquire();
            if (m_stop) {
                return;
            }
            for (int i = 0; i < BATCH; ++i) {
                m_queueOne();
            }
            m_done.release();
        }
    }

    std::function<void()> m_queueOne;
    std::binary_semaphore m_go{0};
    std::binary_semaphore m_done{0};
    bool m_stop = false; // set before the release that wakes the worker
    std::thread m_thread;
};

// One iteration: a worker queues BATCH actions, then the main thread drains them (bench/run
// divides by BATCH).
template <class Drain>
void Measure(benchmark::State& state, Worker& worker, Drain drain, const long& ran) {
    for (auto _ : state) {
        worker.QueueBatch();
        drain();
    }
    if (ran != static_cast<long>(state.iterations()) * BATCH) {
        state.SkipWithError("an action was lost");
    }
}

// The dispatcher: queued from the worker, drained by the frame (step 3 of `RunFrame`).
void BM_AdsDispatcherEnqueueDrain(benchmark::State& state) {
    engine::Runtime runtime(std::make_unique<engine::SimulatedClock>());
    long ran = 0;
    Worker worker(
        [&ran] { GoogleMobileAds::Api::MainThreadDispatcher::Enqueue([&ran] { ++ran; }); });
    Measure(
        state, worker, [&runtime] { runtime.RunFrame(); }, ran);
}
BENCHMARK(BM_AdsDispatcherEnqueueDrain);

// The baseline: a mutex and a vector of std::function, swapped out and run by the main thread.
void BM_AdsMutexVectorQueue(benchmark::State& state) {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    long ran = 0;
    Worker worker([&] {
        std::lock_guard lock(mutex);
        queue.push_back([&ran] { ++ran; });
    });
    Measure(
        state, worker,
        [&] {
            std::vector<std::function<void()>> taken;
            {
                std::lock_guard lock(mutex);
                taken.swap(queue);
            }
            for (auto& action : taken) {
                action();
            }
        },
        ran);
}
BENCHMARK(BM_AdsMutexVectorQueue);

} // namespace
