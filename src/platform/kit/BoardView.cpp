/*
 * Draws a level's board with world sprites and turns pointer events into swaps. Each frame the
 * board is scaled to the camera's view, then the pointer events are handled, then every gem is
 * redrawn from the level manager's board, so no copy of the gems is kept here. Fitting comes first
 * because screen points become cells through the scale and position it sets. What lasts between
 * frames is the pressed cell, the marked cell, the cell size and the sprites, which are built once
 * a board exists.
 */
#include "platform/kit/BoardView.hpp"

#include "engine/Camera.hpp"
#include "engine/GameObject.hpp"
#include "engine/Input.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace kit {
namespace {

// The intro's colours: orange diamonds, white rounds, sky-blue squares, gold hexagons, on the
// night's wells.
constexpr std::array<engine::Color, Board::GEM_KINDS> GEM_COLOURS{{
    {0.965f, 0.55f, 0.12f, 1},
    {1, 1, 1, 1},
    {0.43f, 0.63f, 0.94f, 1},
    {0.98f, 0.78f, 0.35f, 1},
}};
constexpr engine::Color FRAME{0.07f, 0.12f, 0.29f, 1};
constexpr engine::Color WELL{0.1f, 0.17f, 0.38f, 1};
constexpr engine::Color MARK{1, 0.9f, 0.45f, 0.9f};

// Over the level's background (whose orders are below 0).
enum Order : int { FRAME_ORDER = 10, WELL_ORDER, MARK_ORDER, GEM_ORDER };

// Shares of the view's height kept free: the top bar above the board, a margin below it.
constexpr float TOP_SHARE = 0.19f;
constexpr float BOTTOM_SHARE = 0.04f;
constexpr float SIDE_SHARE = 0.04f; // on each side
constexpr int TEXTURE_SIZE = 128;
// A square drawn as a polygon touches the circle with its corners: its side is 1/sqrt(2).
constexpr float SQUARE_SIDE = std::numbers::sqrt2_v<float> / 2;

// The texture's width serves as the pixels per unit, so the sprite is one unit across whatever its
// resolution, and a scale reads as a share of a cell. The width is read beforehand because the
// texture is moved away in the call, whose arguments are evaluated in no fixed order.
std::shared_ptr<engine::Sprite> UnitSprite(std::shared_ptr<engine::Texture> texture) {
    const auto width = static_cast<float>(texture->Width);
    return engine::Sprite::Whole(std::move(texture), {0.5f, 0.5f}, width);
}

engine::SpriteRenderer* AddSprite(engine::GameObject* parent, const char* name,
                                  std::shared_ptr<engine::Sprite> sprite, float scale, int order,
                                  engine::Color colour) {
    engine::GameObject* object = parent->GetScene().CreateGameObject(name, parent->GetTransform());
    object->GetTransform()->LocalScale = {scale, scale, 1};
    auto* drawn = object->AddComponent<engine::SpriteRenderer>();
    drawn->sprite = std::move(sprite);
    drawn->SortingOrder = order;
    drawn->Color = colour;
    return drawn;
}

// A cell's centre in the board object's units (one a cell), the board centred on its object.
engine::Vector3 LocalCentre(const Board& board, Board::Cell cell) {
    // With 8 columns, column 0 lies at 0 - 3.5 = -3.5 and column 7 at 3.5. Rows count downwards
    // while y grows upwards, so row 0 of 8 lies at 3.5 and row 7 at -3.5.
    return {static_cast<float>(cell.column) - static_cast<float>(board.Columns() - 1) / 2,
            static_cast<float>(board.Rows() - 1) / 2 - static_cast<float>(cell.row), 0};
}

} // namespace

// The sprites must keep the order of the Gem enumerators, since Show indexes them by the gem's
// value, as it does GEM_COLOURS. Diamond and square are both four-cornered polygons that differ
// only in their angle.
void BoardView::Start() {
    m_gemSprites = {
        UnitSprite(engine::Shapes::Polygon(TEXTURE_SIZE, 4, 90)),
        UnitSprite(engine::Shapes::Disc(TEXTURE_SIZE)),
        UnitSprite(engine::Shapes::Polygon(TEXTURE_SIZE, 4, 45)),
        UnitSprite(engine::Shapes::Polygon(TEXTURE_SIZE, 6, 90)),
    };
}

void BoardView::Update() {
    const Board* board = levelManager ? levelManager->GetBoard() : nullptr;
    if (!board || levelManager->GetGameStatus() == GameState::Map) {
        // Otherwise a press or mark left from one level could act on a cell of the next.
        m_marked.reset();
        m_pressed.reset();
        return;
    }
    Fit();
    Touch();
    Show();
}

void BoardView::Fit() {
    const Board& board = *levelManager->GetBoard();
    const engine::Camera* camera = engine::Camera::Showing();
    if (!camera || engine::Screen::Height() <= 0) {
        return;
    }
    const float viewHeight = 2 * camera->OrthographicSize;
    const float viewWidth = viewHeight * static_cast<float>(engine::Screen::Width()) /
                            static_cast<float>(engine::Screen::Height());
    const float high = viewHeight * (1 - TOP_SHARE - BOTTOM_SHARE);
    const float wide = viewWidth * (1 - 2 * SIDE_SHARE);
    // The tighter direction sets the side, so cells stay square and the whole board fits. For a
    // view 10 units high on a 1080 x 1920 screen, an 8 x 8 board gets the smaller of 5.175 / 8 and
    // 7.7 / 8, about 0.65, from the width.
    m_cell = std::min(wide / static_cast<float>(board.Columns()),
                      high / static_cast<float>(board.Rows()));
    engine::Transform* transform = GetGameObject()->GetTransform();
    transform->LocalScale = {m_cell, m_cell, 1};
    // Centred across, and in the height the top bar leaves; the camera's drift moves the view,
    // not the board.
    const engine::Vector3 at = transform->LocalPosition;
    // The free band runs from -0.46 to 0.31 of the view's height, measured from its centre, so its
    // middle is at -0.075: a view 10 units high puts the board at -0.75.
    transform->LocalPosition = {at.x, viewHeight * (BOTTOM_SHARE - TOP_SHARE) / 2, at.z};
}

std::optional<Board::Cell> BoardView::CellAt(engine::Vector2 screen) const {
    const Board* board = levelManager ? levelManager->GetBoard() : nullptr;
    const engine::Camera* camera = engine::Camera::Showing();
    if (!board || !camera || engine::Screen::Height() <= 0) {
        return std::nullopt;
    }
    const float perPixel =
        2 * camera->OrthographicSize / static_cast<float>(engine::Screen::Height());
    const engine::Vector3 eye = camera->GetGameObject()->GetTransform()->Position();
    const engine::Vector3 centre = GetGameObject()->GetTransform()->Position();
    const float x =
        (eye.x + (screen.x - static_cast<float>(engine::Screen::Width()) / 2) * perPixel -
         centre.x) /
        m_cell;
    const float y =
        (eye.y + (screen.y - static_cast<float>(engine::Screen::Height()) / 2) * perPixel -
         centre.y) /
        m_cell;
    // Half the board's size moves the origin to its top left corner: with 8 columns, x = -3.2
    // gives 0.8 and so column 0. Rounding must go down, because a plain cast would turn -0.5, just
    // left of the board, into column 0 instead of -1.
    const Board::Cell cell{
        static_cast<int>(std::floor(x + static_cast<float>(board->Columns()) / 2)),
        static_cast<int>(std::floor(static_cast<float>(board->Rows()) / 2 - y))};
    return board->Contains(cell) ? std::optional(cell) : std::nullopt;
}

// Runs CellAt's conversion backwards, from cell to world to pixels, so the two must change
// together. Without a board or a camera it gives a default point.
engine::Vector2 BoardView::ScreenPoint(Board::Cell cell) const {
    const Board* board = levelManager ? levelManager->GetBoard() : nullptr;
    const engine::Camera* camera = engine::Camera::Showing();
    if (!board || !camera) {
        return {};
    }
    const float perPixel =
        2 * camera->OrthographicSize / static_cast<float>(engine::Screen::Height());
    const engine::Vector3 eye = camera->GetGameObject()->GetTransform()->Position();
    const engine::Vector3 centre = GetGameObject()->GetTransform()->Position();
    const engine::Vector3 local = LocalCentre(*board, cell);
    return {(centre.x + local.x * m_cell - eye.x) / perPixel +
                static_cast<float>(engine::Screen::Width()) / 2,
            (centre.y + local.y * m_cell - eye.y) / perPixel +
                static_cast<float>(engine::Screen::Height()) / 2};
}

void BoardView::Touch() {
    // A press begun before the level stopped taking moves must not complete as a swap later; the
    // mark is kept.
    if (!levelManager->TakesMoves()) {
        m_pressed.reset();
        return;
    }
    for (const engine::PointerEvent& event : engine::Input::FrameEvents()) {
        if (event.kind == engine::PointerEvent::Kind::Down) {
            // A press off the board stores nothing, so its release is ignored below.
            m_pressed = CellAt(event.position);
            continue;
        }
        if (event.kind != engine::PointerEvent::Kind::Up || !m_pressed) {
            continue;
        }
        const std::optional<Board::Cell> released = CellAt(event.position);
        const Board::Cell pressed = *m_pressed;
        m_pressed.reset();
        if (!released) {
            continue;
        }
        if (*released != pressed) {
            // A drag onto a neighbour.
            if (Board::AreNeighbours(pressed, *released)) {
                levelManager->Swap(pressed, *released);
                m_marked.reset();
            }
        } else if (m_marked && Board::AreNeighbours(*m_marked, pressed)) {
            // The second tap of a pair. The mark goes whether or not the swap makes a line, so the
            // next tap starts a new pair.
            levelManager->Swap(*m_marked, pressed);
            m_marked.reset();
        } else {
            // A tap marks its gem, or unmarks it when it was marked.
            m_marked = m_marked == pressed ? std::nullopt : std::optional(pressed);
        }
    }
}

void BoardView::Show() {
    const Board& board = *levelManager->GetBoard();
    const auto cells = static_cast<std::size_t>(board.Columns() * board.Rows());
    engine::GameObject* root = GetGameObject();
    // The list is empty until the first frame with a board, which builds the frame, the mark and a
    // tile per cell. Pieces are appended row by row, the order the index below relies on.
    if (m_pieces.size() != cells) {
        const auto square = UnitSprite(engine::Shapes::Polygon(TEXTURE_SIZE / 2, 4, 45));
        // The longer side plus a rim of 0.15 cells all round. Dividing by SQUARE_SIDE makes up for
        // the polygon filling only about 0.71 of its sprite: a side of 8.3 needs a scale of about
        // 11.7.
        const float side = static_cast<float>(std::max(board.Columns(), board.Rows())) + 0.3f;
        AddSprite(root, "Frame", square, side / SQUARE_SIDE, FRAME_ORDER, FRAME);
        m_mark = AddSprite(root, "Mark", UnitSprite(engine::Shapes::Glow(TEXTURE_SIZE)), 1.25f,
                           MARK_ORDER, MARK)
                     ->GetGameObject();
        for (int row = 0; row < board.Rows(); ++row) {
            for (int column = 0; column < board.Columns(); ++column) {
                engine::GameObject* object =
                    root->GetScene().CreateGameObject("Cell", root->GetTransform());
                object->GetTransform()->LocalPosition = LocalCentre(board, {column, row});
                AddSprite(object, "Well", square, 0.94f / SQUARE_SIDE, WELL_ORDER, WELL);
                m_pieces.push_back({object, AddSprite(object, "Gem", {}, 0.78f, GEM_ORDER, {})});
            }
        }
    }
    for (int row = 0; row < board.Rows(); ++row) {
        for (int column = 0; column < board.Columns(); ++column) {
            const Piece& piece = m_pieces[static_cast<std::size_t>(row * board.Columns() + column)];
            const auto kind = static_cast<std::size_t>(board.At({column, row}));
            if (piece.gem) {
                piece.gem->sprite = m_gemSprites[kind];
                piece.gem->Color = GEM_COLOURS[kind];
            }
        }
    }
    if (m_mark) {
        m_mark->SetActive(m_marked.has_value());
        if (m_marked) {
            m_mark->GetTransform()->LocalPosition = LocalCentre(board, *m_marked);
        }
    }
}

} // namespace kit
