/*
 * Runs a match-three board held as one vector of gems, row by row with row 0 at the top. Swap
 * accepts a move that makes a line and marks the board as resolving; Step then clears one wave per
 * call until no line is left, and Resolve repeats Step to that end. A settled board without a
 * possible move is reshuffled. Random gems come from one seeded generator, so the same start and
 * the same calls give the same board.
 */
#include "platform/kit/Board.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kit {
namespace {

// A letter's position is its gem's number, D being 0 and H 3, so the order must follow the Gem
// values.
constexpr std::string_view LETTERS = "DRSH";
// Shuffles tried before the gems are drawn anew: a board of few kinds may have no good order.
constexpr int SHUFFLE_TRIES = 100;

Gem FromLetter(char letter) {
    const auto at = LETTERS.find(letter);
    if (at == std::string_view::npos) {
        throw std::invalid_argument(std::string("not a gem: '") + letter + "' (one of DRSH)");
    }
    return static_cast<Gem>(at);
}

} // namespace

char Board::Letter(Gem gem) {
    return LETTERS[static_cast<std::size_t>(gem)];
}

Board::Board(int columns, int rows, std::uint32_t seed)
    : m_columns(columns), m_rows(rows),
      m_gems(static_cast<std::size_t>(std::max(columns, 0) * std::max(rows, 0))), m_random(seed) {
    // DrawAll leaves no line but may leave no move. After 100 failures the last board drawn stays,
    // as with 1 x 1, where no swap exists.
    for (int attempt = 0; attempt < SHUFFLE_TRIES; ++attempt) {
        DrawAll();
        if (HasMove()) {
            return;
        }
    }
}

// The drops are stored reversed so that Draw can take the next one off the end: DRS is kept as SRD
// and gives D first.
Board::Board(const std::vector<std::string>& rows, std::uint32_t seed, std::string_view drops)
    : m_columns(rows.empty() ? 0 : static_cast<int>(rows.front().size())),
      m_rows(static_cast<int>(rows.size())), m_random(seed), m_drops(drops.rbegin(), drops.rend()) {
    for (const std::string& row : rows) {
        if (static_cast<int>(row.size()) != m_columns) {
            throw std::invalid_argument("the board's rows differ in length");
        }
        for (char letter : row) {
            m_gems.push_back(FromLetter(letter));
        }
    }
    // Checks the letters now, so that Draw does not throw in the middle of a wave.
    for (char letter : m_drops) {
        FromLetter(letter);
    }
}

bool Board::Contains(Cell cell) const {
    return cell.column >= 0 && cell.column < m_columns && cell.row >= 0 && cell.row < m_rows;
}

// No bounds test here, so callers must keep the cell inside. With 8 columns, column 3 of row 2 is
// index 2 * 8 + 3 = 19.
Gem Board::At(Cell cell) const {
    return m_gems[static_cast<std::size_t>(cell.row * m_columns + cell.column)];
}

Gem& Board::Ref(Cell cell) {
    return m_gems[static_cast<std::size_t>(cell.row * m_columns + cell.column)];
}

std::vector<std::string> Board::Text() const {
    std::vector<std::string> rows;
    for (int row = 0; row < m_rows; ++row) {
        std::string& text = rows.emplace_back();
        for (int column = 0; column < m_columns; ++column) {
            text += Letter(At({column, row}));
        }
    }
    return rows;
}

bool Board::AreNeighbours(Cell a, Cell b) {
    // Side by side gives 1, a diagonal 2 and the same cell 0.
    return std::abs(a.column - b.column) + std::abs(a.row - b.row) == 1;
}

Gem Board::Draw() {
    if (!m_drops.empty()) {
        const Gem gem = FromLetter(m_drops.back());
        m_drops.pop_back();
        return gem;
    }
    // The generator's raw output, which the standard fixes, rather than a distribution, which
    // each library draws its own way.
    return static_cast<Gem>(m_random() % GEM_KINDS);
}

namespace {

// Whether a line of three or more passes through `cell` of `gems`, a board `columns` wide.
bool LineThrough(const std::vector<Gem>& gems, int columns, Board::Cell cell) {
    const int rows = static_cast<int>(gems.size()) / std::max(columns, 1);
    const auto at = [&](Board::Cell c) {
        return gems[static_cast<std::size_t>(c.row * columns + c.column)];
    };
    const Gem gem = at(cell);
    const auto run = [&](int dc, int dr) {
        int length = 0;
        for (Board::Cell c{cell.column + dc, cell.row + dr};
             c.column >= 0 && c.column < columns && c.row >= 0 && c.row < rows && at(c) == gem;
             c = {c.column + dc, c.row + dr}) {
            ++length;
        }
        return length;
    };
    // run leaves the cell itself out, hence the 1: one equal gem on each side gives 1 + 1 + 1 = 3.
    // Row and column are counted apart, so one beside and one below make no line.
    return run(-1, 0) + 1 + run(1, 0) >= 3 || run(0, -1) + 1 + run(0, 1) >= 3;
}

} // namespace

bool Board::Swap(Cell a, Cell b) {
    if (m_resolving || !Contains(a) || !Contains(b) || !AreNeighbours(a, b)) {
        return false;
    }
    std::swap(Ref(a), Ref(b));
    // A new line must pass through one of the two moved gems, so testing those cells is enough;
    // without a line the swap is undone.
    if (!LineThrough(m_gems, m_columns, a) && !LineThrough(m_gems, m_columns, b)) {
        std::swap(Ref(a), Ref(b));
        return false;
    }
    m_resolving = true;
    m_reshuffled = false;
    m_combo = 0;
    return true;
}

std::vector<Board::Cell> Board::Matches() const {
    std::vector<Cell> cells;
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            // Testing cell by cell lists a gem once even where lines cross: a row and a column of
            // three sharing a gem give 5 cells.
            if (LineThrough(m_gems, m_columns, {column, row})) {
                cells.push_back({column, row});
            }
        }
    }
    return cells;
}

std::optional<std::pair<Board::Cell, Board::Cell>> Board::FindMove() const {
    // Each swap tried on a copy of the gems alone.
    std::vector<Gem> trial = m_gems;
    const auto index = [this](Cell c) {
        return static_cast<std::size_t>(c.row * m_columns + c.column);
    };
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const Cell cell{column, row};
            // Right and down cover each pair of neighbours once. Equal gems are skipped because
            // swapping them changes nothing.
            for (const Cell other : {Cell{column + 1, row}, Cell{column, row + 1}}) {
                if (!Contains(other) || At(cell) == At(other)) {
                    continue;
                }
                std::swap(trial[index(cell)], trial[index(other)]);
                const bool line =
                    LineThrough(trial, m_columns, cell) || LineThrough(trial, m_columns, other);
                std::swap(trial[index(cell)], trial[index(other)]);
                if (line) {
                    return std::pair{cell, other};
                }
            }
        }
    }
    return std::nullopt;
}

bool Board::HasMove() const {
    return FindMove().has_value();
}

Board::Wave Board::Step() {
    if (!m_resolving) {
        return {};
    }
    const std::vector<Cell> matches = Matches();
    if (matches.empty()) {
        if (!HasMove()) {
            Reshuffle();
            m_reshuffled = true;
        }
        m_resolving = false;
        return {};
    }
    ++m_combo;
    // Marked first and moved afterwards, since the falling gems overwrite cells in place.
    std::vector<bool> cleared(m_gems.size(), false);
    for (const Cell cell : matches) {
        cleared[static_cast<std::size_t>(cell.row * m_columns + cell.column)] = true;
    }
    // Column by column from the left, the gems left fall to the bottom and new ones drop in
    // above them, the lowest first.
    for (int column = 0; column < m_columns; ++column) {
        // to is the lowest cell still to fill and never lies above the row being read, so no gem
        // is overwritten unread. With four rows and row 2 cleared, row 3 stays, 1 goes to 2, 0
        // goes to 1, and a new gem fills 0.
        int to = m_rows - 1;
        for (int row = m_rows - 1; row >= 0; --row) {
            if (!cleared[static_cast<std::size_t>(row * m_columns + column)]) {
                Ref({column, to--}) = At({column, row});
            }
        }
        for (; to >= 0; --to) {
            Ref({column, to}) = Draw();
        }
    }
    const int count = static_cast<int>(matches.size());
    // Four gems in the second wave score 4 * POINTS_PER_GEM * 2.
    return {m_combo, count, count * POINTS_PER_GEM * m_combo};
}

std::vector<Board::Wave> Board::Resolve() {
    std::vector<Wave> waves;
    // Ends because Step clears m_resolving once no line is left; that last call has cleared 0 and
    // is not recorded.
    while (m_resolving) {
        if (const Wave wave = Step(); wave.cleared > 0) {
            waves.push_back(wave);
        }
    }
    return waves;
}

void Board::DrawAll() {
    // Each gem is one that makes no line with the two before it in its row or its column, so
    // that no line is left once the last is drawn.
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            Gem& gem = Ref({column, row});
            const auto same = [&](Cell a, Cell b) {
                return Contains(a) && Contains(b) && At(a) == gem && At(b) == gem;
            };
            // The row and the column rule out at most one kind each, so a fitting gem exists as
            // long as GEM_KINDS is over 2.
            do {
                gem = static_cast<Gem>(m_random() % GEM_KINDS);
            } while (same({column - 1, row}, {column - 2, row}) ||
                     same({column, row - 1}, {column, row - 2}));
        }
    }
}

void Board::Reshuffle() {
    // The same gems in another order first; a board whose gems allow no good order is drawn anew.
    for (int attempt = 0; attempt < SHUFFLE_TRIES; ++attempt) {
        // Tries 0 to 49 shuffle and 50 to 99 draw anew. Without the empty test, size() - 1 would
        // wrap round on an empty board.
        if (attempt < SHUFFLE_TRIES / 2 && !m_gems.empty()) {
            for (std::size_t i = m_gems.size() - 1; i > 0; --i) {
                std::swap(m_gems[i], m_gems[m_random() % (i + 1)]);
            }
        } else {
            DrawAll();
        }
        // A shuffle can make lines as well as leave no move, so both are tested; if the last try
        // fails too, its board stays.
        if (Matches().empty() && HasMove()) {
            return;
        }
    }
}

} // namespace kit
