// The board's rules on small fixed boards: which swaps are taken, what a move clears, how the
// waves of a cascade count up the combo and the points, and the reshuffle when no move is left.
#include "platform/kit/Board.hpp"

#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kit::Board;
using Cell = Board::Cell;
using Rows = std::vector<std::string>;

// No line on it; row 2 holds D R D, and the R swapped with the D below it makes D D D.
const Rows OPEN = {
    "RSHRS", //
    "HRSHH", //
    "SDRDR", //
    "RHDSH", //
    "SSHRR",
};

TEST(KitBoardTest, OnlyASwapOfNeighboursThatMakesALineIsTaken) {
    struct Case {
        const char* what;
        Cell a, b;
        bool taken;
    };
    for (const Case& c : {
             Case{"makes D D D in row 2", {2, 2}, {2, 3}, true},
             Case{"the same, named the other way round", {2, 3}, {2, 2}, true},
             Case{"makes no line", {0, 0}, {1, 0}, false},
             Case{"not side by side", {0, 0}, {2, 0}, false},
             Case{"diagonal", {0, 0}, {1, 1}, false},
             Case{"off the board", {4, 4}, {5, 4}, false},
             Case{"off the board above", {0, 0}, {0, -1}, false},
             Case{"one cell with itself", {1, 1}, {1, 1}, false},
         }) {
        SCOPED_TRACE(c.what);
        Board board(OPEN, 1);
        EXPECT_EQ(board.Swap(c.a, c.b), c.taken);
        EXPECT_EQ(board.Resolving(), c.taken);
        if (!c.taken) {
            EXPECT_EQ(board.Text(), OPEN);
        }
    }
    // The first swap from the top left that makes a line: the H of row 0 swapped down makes
    // H H H in row 1.
    EXPECT_EQ(Board(OPEN, 1).FindMove(), (std::pair{Cell{2, 0}, Cell{2, 1}}));
}

TEST(KitBoardTest, AMoveClearsItsLineLetsTheGemsFallAndCascadesCountUpTheCombo) {
    struct Case {
        const char* what;
        std::string drops;
        std::vector<int> cleared; // per wave
        std::vector<int> points;
    };
    // Once D D D is cleared, columns 1 to 3 fall by one and take a new gem each on top; the last
    // board is the same in both cases, as the cascade's line is refilled with R S H.
    const Rows after = {
        "RRSHS", //
        "HSHRH", //
        "SRSHR", //
        "RHRSH", //
        "SSHRR",
    };
    for (const Case& c : {
             Case{"the drops make no line", "RSH", {3}, {30}},
             Case{"the drops make D D D on top: a cascade", "DDDRSH", {3, 3}, {30, 60}},
         }) {
        SCOPED_TRACE(c.what);
        Board board(OPEN, 1, c.drops);
        ASSERT_TRUE(board.Swap({2, 2}, {2, 3}));
        EXPECT_EQ(board.Matches(), (std::vector<Cell>{{1, 2}, {2, 2}, {3, 2}}));
        std::vector<int> cleared, points, combos;
        for (const Board::Wave& wave : board.Resolve()) {
            cleared.push_back(wave.cleared);
            points.push_back(wave.points);
            combos.push_back(wave.combo);
        }
        EXPECT_EQ(cleared, c.cleared);
        EXPECT_EQ(points, c.points);
        std::vector<int> counted(c.cleared.size());
        std::iota(counted.begin(), counted.end(), 1);
        EXPECT_EQ(combos, counted);
        EXPECT_EQ(board.Text(), after);
        EXPECT_FALSE(board.Resolving());
        EXPECT_FALSE(board.Reshuffled());
    }
}

TEST(KitBoardTest, AMoveIsSeenWaveByWaveAndNoOtherSwapIsTakenMeanwhile) {
    Board board(OPEN, 1, "DDDRSH");
    ASSERT_TRUE(board.Swap({2, 2}, {2, 3}));
    EXPECT_EQ(board.Step().combo, 1);
    EXPECT_EQ(board.Text().front(), "RDDDS");
    EXPECT_FALSE(board.Swap({0, 0}, {0, 1})) << "a move is still resolving";
    EXPECT_EQ(board.Step().combo, 2);
    const Board::Wave still = board.Step();
    EXPECT_EQ(still.cleared, 0);
    EXPECT_FALSE(board.Resolving());
}

TEST(KitBoardTest, ABoardLeftWithoutAMoveIsReshuffledIntoOneWithAMoveAndNoLine) {
    // Below row 0 the gems alternate so that no swap makes a line; the move clears R's place in
    // row 0 and the drops H D R complete it in the same pattern.
    const Rows stuck = {
        "DRDD", //
        "DRSH", //
        "SHDR", //
        "DRSH", //
        "SHDR",
    };
    EXPECT_FALSE(Board(Rows(stuck.begin() + 1, stuck.end()), 1).HasMove());
    Board board(stuck, 7, "HDR");
    ASSERT_TRUE(board.Swap({0, 0}, {1, 0}));
    ASSERT_EQ(board.Resolve().size(), 1u);
    EXPECT_TRUE(board.Reshuffled());
    EXPECT_TRUE(board.Matches().empty());
    EXPECT_TRUE(board.HasMove());
}

TEST(KitBoardTest, ARandomBoardHasNoLineAndAMoveAndFollowsItsSeed) {
    for (std::uint32_t seed : {1u, 2u, 99u}) {
        SCOPED_TRACE(seed);
        const Board board(7, 7, seed);
        EXPECT_TRUE(board.Matches().empty());
        EXPECT_TRUE(board.HasMove());
        EXPECT_EQ(board.Text(), Board(7, 7, seed).Text());
    }
    EXPECT_NE(Board(7, 7, 1).Text(), Board(7, 7, 2).Text());
}

TEST(KitBoardTest, AGemLetterOutsideTheFourOrRowsOfTwoLengthsAreRefused) {
    EXPECT_THROW(Board(Rows{"DRX"}, 1), std::invalid_argument);
    EXPECT_THROW(Board(Rows{"DRS", "DR"}, 1), std::invalid_argument);
    EXPECT_THROW(Board(OPEN, 1, "Q"), std::invalid_argument);
}

} // namespace
