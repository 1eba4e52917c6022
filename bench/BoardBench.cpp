#include "platform/kit/Board.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// One move on a level's board as the kit plays it: the search for a swap that makes a line,
// the swap, and every wave it sets off (clears, falls, drops, cascades) up to the check for a
// move left and the reshuffle when there is none. The board is the one a level starts with, and
// each move is played on the board the last one left.
void BM_BoardMove(benchmark::State& state) {
    kit::Board board(7, 7, 1);
    long waves = 0;
    for (auto _ : state) {
        const auto move = board.FindMove();
        if (!move || !board.Swap(move->first, move->second)) {
            state.SkipWithError("no move on the board");
            break;
        }
        waves += static_cast<long>(board.Resolve().size());
    }
    state.counters["waves per move"] =
        static_cast<double>(waves) /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

BENCHMARK(BM_BoardMove)->Unit(benchmark::kMicrosecond);

} // namespace
