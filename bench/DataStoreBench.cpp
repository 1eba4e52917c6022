#include "framework/core/DataController.hpp"

#include <any>
#include <benchmark/benchmark.h>
#include <typeindex>
#include <unordered_map>

namespace {

using Vantrel::DataController;

struct Record {
    int a = 0;
    int b = 0;
};

// One scene hand-over: the opener leaves its record, the controller reads it back.
void BM_DataStoreDataControllerAddGet(benchmark::State& state) {
    Record record{0, 1};
    for (auto _ : state) {
        DataController::Add(record);
        Record read = DataController::Get<Record>();
        benchmark::DoNotOptimize(read);
        ++record.a;
    }
    DataController::Remove<Record>();
}

// The same work written directly against the container the store is built on.
void BM_DataStoreUnorderedMapAny(benchmark::State& state) {
    std::unordered_map<std::type_index, std::any> store;
    Record record{0, 1};
    for (auto _ : state) {
        store.insert_or_assign(std::type_index(typeid(Record)), std::any(record));
        Record read{};
        if (auto found = store.find(std::type_index(typeid(Record))); found != store.end()) {
            read = std::any_cast<const Record&>(found->second);
        }
        benchmark::DoNotOptimize(read);
        ++record.a;
    }
    benchmark::DoNotOptimize(store);
}

BENCHMARK(BM_DataStoreDataControllerAddGet);
BENCHMARK(BM_DataStoreUnorderedMapAny);

} // namespace
