// The board of the level in play as the player sees and touches it: a tile and a gem sprite per
// cell, world objects under this one, which sits where the level camera looks. Each frame it
// fits the board to the camera's view (the screen held either way, below the level's top bar),
// shows the level manager's board, and turns the pointer into moves: a drag from a gem onto a
// neighbour swaps them, and so do two taps on neighbours; the first tap marks its gem.
//
// Main thread only. Shown only while a level is played; the pointer is read from the engine's
// frame events through the camera that shows the world. Not supported: animations of the swap
// and of the falls (each wave shows at once).
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Vector.hpp"
#include "platform/kit/Board.hpp"
#include "platform/kit/LevelManager.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kit {

class BoardView : public engine::Component {
public:
    engine::Ref<LevelManager> levelManager;

    // The cell under a screen point (pixels, origin bottom left), if the board is there.
    std::optional<Board::Cell> CellAt(engine::Vector2 screen) const;
    // The screen point at a cell's centre.
    engine::Vector2 ScreenPoint(Board::Cell cell) const;
    // The gem marked by a first tap.
    std::optional<Board::Cell> Marked() const { return m_marked; }

protected:
    void Start() override;
    void Update() override;

private:
    struct Piece {
        engine::Ref<engine::GameObject> object;
        engine::Ref<engine::SpriteRenderer> gem;
    };

    void Fit();
    void Show();
    void Touch();

    std::vector<Piece> m_pieces; // row by row, the top first
    engine::Ref<engine::GameObject> m_mark;
    std::vector<std::shared_ptr<engine::Sprite>> m_gemSprites; // one a kind
    std::optional<Board::Cell> m_pressed;
    std::optional<Board::Cell> m_marked;
    float m_cell = 1; // a cell's side in world units
};

} // namespace kit
