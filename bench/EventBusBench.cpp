#include "framework/core/DataEvent.hpp"

#include <benchmark/benchmark.h>
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <sigc++/sigc++.h>
#include <vector>

namespace {

using Vantrel::DataEvent::DataEvent;

// Two shapes of small record. std::function forwards its argument by reference, so the caller
// stores the record and the handler loads it back; two 4-byte stores read as one 8-byte load
// cannot be forwarded on common CPUs, which adds a stall to every call. The one-word record
// shows the dispatch cost without that stall.
struct TwoInts {
    int a = 0;
    int b = 1;
    std::int64_t Sum() const { return a + b; }
    void Step() { ++a; }
};

struct OneWord {
    std::int64_t value = 0;
    std::int64_t Sum() const { return value; }
    void Step() { ++value; }
};

template <class Record>
class Receiver {
public:
    // Out of line so that every mechanism ends in the same real call and only dispatch differs.
    [[gnu::noinline]] void OnRecord(Record record) {
        m_sum += record.Sum();
        ++m_calls;
    }

    std::int64_t m_sum = 0;
    std::int64_t m_calls = 0;
};

// The record changes every iteration so that no delivery can be folded into the next.
template <class Record, class Publish>
void PublishLoop(benchmark::State& state, std::vector<Receiver<Record>>& receivers,
                 Publish publish) {
    Record record;
    for (auto _ : state) {
        publish(record);
        record.Step();
        benchmark::ClobberMemory();
    }
    std::int64_t calls = 0;
    for (const auto& receiver : receivers) {
        benchmark::DoNotOptimize(receiver.m_sum);
        calls += receiver.m_calls;
    }
    // A mechanism that skipped an observer would look fast for the wrong reason.
    if (calls != static_cast<std::int64_t>(state.iterations()) * state.range(0)) {
        state.SkipWithError("an observer missed deliveries");
    }
}

template <class Record>
void BM_EventBusDataEventNotify(benchmark::State& state) {
    std::vector<Receiver<Record>> receivers(static_cast<std::size_t>(state.range(0)));
    for (auto& receiver : receivers) {
        DataEvent::Register<Record>(&receiver, &Receiver<Record>::OnRecord);
    }
    PublishLoop(state, receivers, [](Record record) { DataEvent::Notify(record); });
    for (auto& receiver : receivers) {
        DataEvent::Unregister<Record>(&receiver, &Receiver<Record>::OnRecord);
    }
}

template <class Record>
void BM_EventBusDirectFunctions(benchmark::State& state) {
    std::vector<Receiver<Record>> receivers(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(Record)>> handlers;
    for (auto& receiver : receivers) {
        handlers.emplace_back([&receiver](Record record) { receiver.OnRecord(record); });
    }
    PublishLoop(state, receivers, [&handlers](Record record) {
        for (const auto& handler : handlers) {
            handler(record);
        }
    });
}

template <class Record>
void BM_EventBusBoostSignals2(benchmark::State& state) {
    std::vector<Receiver<Record>> receivers(static_cast<std::size_t>(state.range(0)));
    boost::signals2::signal<void(Record)> signal;
    for (auto& receiver : receivers) {
        signal.connect([&receiver](Record record) { receiver.OnRecord(record); });
    }
    PublishLoop(state, receivers, [&signal](Record record) { signal(record); });
}

template <class Record>
void BM_EventBusSigcSignal(benchmark::State& state) {
    std::vector<Receiver<Record>> receivers(static_cast<std::size_t>(state.range(0)));
    sigc::signal<void(Record)> signal;
    for (auto& receiver : receivers) {
        signal.connect(sigc::mem_fun(receiver, &Receiver<Record>::OnRecord));
    }
    PublishLoop(state, receivers, [&signal](Record record) { signal.emit(record); });
}

BENCHMARK_TEMPLATE(BM_EventBusDataEventNotify, TwoInts)->Arg(1)->Arg(8);
BENCHMARK_TEMPLATE(BM_EventBusDirectFunctions, TwoInts)->Arg(1)->Arg(8);
BENCHMARK_TEMPLATE(BM_EventBusBoostSignals2, TwoInts)->Arg(1)->Arg(8);
BENCHMARK_TEMPLATE(BM_EventBusSigcSignal, TwoInts)->Arg(1)->Arg(8);
BENCHMARK_TEMPLATE(BM_EventBusDataEventNotify, OneWord)->Arg(1)->Arg(8);
BENCHMARK_TEMPLATE(BM_EventBusDirectFunctions, OneWord)->Arg(1)->Arg(8);
BENCHMARK_TEMPLATE(BM_EventBusBoostSignals2, OneWord)->Arg(1)->Arg(8);
BENCHMARK_TEMPLATE(BM_EventBusSigcSignal, OneWord)->Arg(1)->Arg(8);

} // namespace
