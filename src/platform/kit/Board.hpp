// The rules of a level's board, without the engine: a grid of gems of four kinds, where swapping
// two neighbours that makes a line of three or more of a kind clears the line, the gems above
// fall into the gaps and new ones drop in from the top. A move resolves in waves, one `Step` at
// a time, so that whoever shows the board can let each wave be seen and heard; the waves of one
// move count up its combo. When no move is left the gems are reshuffled.
//
// Any thread, one at a time. New gems come from the board's own generator, seeded when it is
// made, so that the same seed and moves give the same board on every machine; a level may also
// set the first gems that drop. Not supported: special gems, blockers, shapes other than lines.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kit {

// The intro's gems.
enum class Gem : std::uint8_t { Diamond, Round, Square, Hexagon };

class Board {
public:
    static constexpr int GEM_KINDS = 4;
    static constexpr int POINTS_PER_GEM = 10;

    // A cell: column from the left and row from the top, both from 0.
    struct Cell {
        int column = 0;
        int row = 0;
        friend bool operator==(Cell, Cell) = default;
    };

    // What one wave of a move cleared.
    struct Wave {
        int combo = 0;   // 1 for the move's own lines, one more for each cascade after it
        int cleared = 0; // gems
        int points = 0;  // cleared gems times POINTS_PER_GEM times the combo
    };

    // `columns` x `rows` random gems, with no line made and at least one move.
    Board(int columns, int rows, std::uint32_t seed);
    // Rows top first, a letter a gem ("DRSH": diamond, round, square, hexagon); `drops` are the
    // first gems to fall in, in order, before random ones. The rows must be of one length.
    Board(const std::vector<std::string>& rows, std::uint32_t seed, std::string_view drops = {});

    int Columns() const { return m_columns; }
    int Rows() const { return m_rows; }
    bool Contains(Cell cell) const;
    Gem At(Cell cell) const;
    // The board as its rows' letters, top first.
    std::vector<std::string> Text() const;

    static bool AreNeighbours(Cell a, Cell b);
    // Swaps two neighbours if that makes a line, and then the move waits for its waves; refused
    // (false, nothing changed) for cells off the board or not side by side, a swap that makes no
    // line, or while a move is still resolving.
    bool Swap(Cell a, Cell b);
    // Whether a move waits for its next wave.
    bool Resolving() const { return m_resolving; }
    // Clears every line now on the board, lets gems fall and drop in: one wave. Once the board
    // is still, reshuffles it if no move is left and ends the move (the wave's `cleared` is 0).
    Wave Step();
    // Steps until the move has ended; the waves with gems cleared, in order.
    std::vector<Wave> Resolve();
    // Whether the last move ended in a reshuffle.
    bool Reshuffled() const { return m_reshuffled; }

    // The cells of every line of three or more of a kind.
    std::vector<Cell> Matches() const;
    // The first swap of neighbours, row by row from the top left, that would make a line.
    std::optional<std::pair<Cell, Cell>> FindMove() const;
    bool HasMove() const;

    static char Letter(Gem gem);

private:
    Gem& Ref(Cell cell);
    Gem Draw();
    void DrawAll();
    void Reshuffle();

    int m_columns = 0;
    int m_rows = 0;
    std::vector<Gem> m_gems; // row by row, the top first
    std::mt19937 m_random;
    std::string m_drops; // still to fall, the first at the back
    bool m_resolving = false;
    bool m_reshuffled = false;
    int m_combo = 0;
};

} // namespace kit
