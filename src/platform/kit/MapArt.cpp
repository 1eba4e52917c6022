/*
 * Builds the level map's picture from a few generated textures, tinted and scaled into many
 * sprites. DrawMap makes one set of art, lays the backdrop and the dotted path under the map
 * object, then dresses each level object with its own pictures and hands them to a LevelNode,
 * which colours them. What covers what is settled by the sorting orders, not by depth. The path
 * takes its x from LevelX and its y from the level number, so the level objects must already stand
 * at those places or the dots miss them.
 */
#include "platform/kit/MapArt.hpp"

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Shapes.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"
#include "platform/kit/LevelNode.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace kit {
namespace {

// Back to front.
enum Order : int {
    BACKDROP = -100,
    SKY_STARS = -90,
    LAND = -80,
    PATH = -10,
    // The names below count up from here: RIM is -4, STAR -1 and PADLOCK 0. The padlock also takes
    // 1 and 2 for its hole and body, so an entry added after it must start at 3.
    HALO = -5,
    RIM,
    FACE,
    NUMBER,
    STAR,
    PADLOCK
};

constexpr float RIM_SIZE = LEVEL_NODE_SIZE;
// Smaller than the rim, so a ring (0.68 - 0.56) / 2 = 0.06 wide stays visible around the face.
constexpr float FACE_SIZE = 0.56f;
constexpr float HALO_SIZE = 1.5f;
constexpr float STAR_SIZE = 0.26f;
constexpr float DOT_SIZE = 0.09f;
constexpr int DOTS_PER_STEP = 4;
// Wide and tall enough for a landscape phone's view anywhere between the first and last level.
constexpr float BACKDROP_WIDTH = 30;
constexpr float BACKDROP_MARGIN = 8;

constexpr engine::Color NIGHT_LOW{0.07f, 0.125f, 0.29f, 1};
constexpr engine::Color NIGHT_HIGH{0.16f, 0.1f, 0.36f, 1};
constexpr engine::Color LAND_FAR{0.14f, 0.2f, 0.45f, 1};
constexpr engine::Color LAND_NEAR{0.1f, 0.15f, 0.36f, 1};
constexpr engine::Color PATH_DOT{1, 0.92f, 0.75f, 0.55f};
constexpr engine::Color HALO_GLOW{1, 0.8f, 0.35f, 0.7f};
constexpr engine::Color PADLOCK_METAL{0.7f, 0.76f, 0.9f, 1};
constexpr engine::Color PADLOCK_HOLE{0.13f, 0.22f, 0.47f, 1};

// One set serves a whole DrawMap call: the sprites share these textures and differ only in scale,
// colour and order, so 600 twinkles need a single disc.
struct Art {
    // Textures about the size they show at on a phone, as the renderer does not smooth.
    std::shared_ptr<engine::Sprite> disc = Sprite(engine::Shapes::Disc(192));
    std::shared_ptr<engine::Sprite> land = Sprite(engine::Shapes::Disc(512));
    std::shared_ptr<engine::Sprite> glow = Sprite(engine::Shapes::Glow(256));
    std::shared_ptr<engine::Sprite> star = Sprite(engine::Shapes::Star(96));
    // A plain rectangle: one colour stretched.
    std::shared_ptr<engine::Sprite> block =
        Sprite(engine::Shapes::Gradient(2, engine::Color{}, engine::Color{}));
    std::shared_ptr<engine::Sprite> night =
        Sprite(engine::Shapes::Gradient(256, NIGHT_LOW, NIGHT_HIGH));

    // One unit wide at scale 1, pivot in the centre.
    static std::shared_ptr<engine::Sprite> Sprite(std::shared_ptr<engine::Texture> texture) {
        // Read before the call below, because the order in which arguments are evaluated is not
        // fixed and the move could empty the pointer first.
        const auto width = static_cast<float>(texture->Width);
        return engine::Sprite::Whole(std::move(texture), {0.5f, 0.5f}, width);
    }
};

// Position and scale are local to the parent. The renderer is returned so that DrawNode can store
// it in the LevelNode.
engine::SpriteRenderer* AddSprite(engine::Scene& scene, const std::string& name,
                                  engine::GameObject* parent,
                                  std::shared_ptr<engine::Sprite> sprite, engine::Vector3 position,
                                  engine::Vector3 scale, int order, engine::Color colour = {}) {
    engine::GameObject* object = scene.CreateGameObject(name, parent->GetTransform());
    object->GetTransform()->LocalPosition = position;
    object->GetTransform()->LocalScale = scale;
    auto* drawn = object->AddComponent<engine::SpriteRenderer>();
    drawn->sprite = std::move(sprite);
    drawn->SortingOrder = order;
    drawn->Color = colour;
    return drawn;
}

engine::Vector3 Square(float size) {
    return {size, size, 1};
}

void DrawBackdrop(engine::Scene& scene, engine::GameObject* map, const Art& art, float top) {
    engine::GameObject* backdrop = scene.CreateGameObject("Backdrop", map->GetTransform());
    // One margin lies below y 0 and one above the last level: with 20 levels the sky is 36 high,
    // centred on 10, and reaches from -8 to 28.
    const float height = top + 2 * BACKDROP_MARGIN;
    // The gradient's sprite is one unit wide and 128 high.
    AddSprite(scene, "Sky", backdrop, art.night, {0, top / 2, 0}, {BACKDROP_WIDTH, height / 128, 1},
              BACKDROP);
    for (std::uint32_t i = 0; i < 24; ++i) {
        // Each glow draws from its own block of seven seeds, so no two glows share one, and size,
        // x and y each get a separate seed.
        const float size = 3 + 5 * engine::Shapes::Scatter(i * 7 + 1);
        const engine::Color tint = i % 2 ? engine::Color{0.45f, 0.3f, 0.85f, 0.35f}
                                         : engine::Color{0.2f, 0.45f, 0.95f, 0.3f};
        AddSprite(scene, "Glow", backdrop, art.glow,
                  {(engine::Shapes::Scatter(i * 7 + 2) - 0.5f) * BACKDROP_WIDTH,
                   -2 + (top + 4) * engine::Shapes::Scatter(i * 7 + 3), 0},
                  Square(size), SKY_STARS, tint);
    }
    // The same scheme with four seeds in steps of five. The y term spans the sky's whole height,
    // margins included.
    for (std::uint32_t i = 0; i < 600; ++i) {
        const float size = 0.025f + 0.05f * engine::Shapes::Scatter(i * 5 + 100);
        AddSprite(scene, "Twinkle", backdrop, art.disc,
                  {(engine::Shapes::Scatter(i * 5 + 101) - 0.5f) * BACKDROP_WIDTH,
                   -BACKDROP_MARGIN + height * engine::Shapes::Scatter(i * 5 + 102), 0},
                  Square(size), SKY_STARS,
                  {1, 1, 0.95f, 0.3f + 0.6f * engine::Shapes::Scatter(i * 5 + 103)});
    }
    // The land the path sets out from, below the first level: a paler row of round hills behind
    // a darker one.
    for (int i = -6; i <= 6; ++i) {
        // The shift makes n run from 4 to 16; a negative i cast to unsigned would wrap round to a
        // huge number.
        const auto n = static_cast<std::uint32_t>(i + 10);
        const float x = static_cast<float>(i) * 2.6f;
        const float far = 3.6f + 1.6f * engine::Shapes::Scatter(n + 900);
        // Taking off half the height pins the hill's top and lets its size grow downwards. With
        // both scatter values at 0.5, far is 4.4, the centre lies at -2.55 and the top at -0.35,
        // below the first node at y 1.
        AddSprite(scene, "FarHill", backdrop, art.land,
                  {x, -0.1f - 0.5f * engine::Shapes::Scatter(n + 910) - far / 2, 0},
                  {far * 1.3f, far, 1}, LAND, LAND_FAR);
        const float near = 4 + 2 * engine::Shapes::Scatter(n + 920);
        // Shifted by half the 2.6 spacing, so that a darker hill stands before the gap between two
        // paler ones.
        AddSprite(scene, "NearHill", backdrop, art.land,
                  {x + 1.3f, -1.1f - 0.4f * engine::Shapes::Scatter(n + 930) - near / 2, 0},
                  {near * 1.4f, near, 1}, LAND + 1, LAND_NEAR);
    }
}

void DrawPath(engine::Scene& scene, engine::GameObject* map, const Art& art, int levels) {
    engine::GameObject* path = scene.CreateGameObject("Path", map->GetTransform());
    // Stops one short of the last level, which has no next node to lead to; with one level or none
    // there are no dots.
    for (int level = 1; level < levels; ++level) {
        for (int dot = 1; dot <= DOTS_PER_STEP; ++dot) {
            // Gives 0.2, 0.4, 0.6 and 0.8. The ends 0 and 1 are left out, as the nodes themselves
            // stand there.
            const float t = static_cast<float>(dot) / (DOTS_PER_STEP + 1);
            // Along the same curve the nodes sit on, not straight across.
            const float y = static_cast<float>(level) + t;
            // Half a cosine wave eases x from one node to the next, so the path leaves and reaches
            // each node going straight up. From level 1 (x 0) to level 2 (x about 1.08), the first
            // dot has covered about a tenth of the way, at x 0.10.
            const float x = LevelX(level) + (LevelX(level + 1) - LevelX(level)) *
                                                (1 - std::cos(t * 3.14159265f)) / 2;
            AddSprite(scene, "Dot", path, art.disc, {x, y, 0}, Square(DOT_SIZE), PATH, PATH_DOT);
        }
    }
}

// Over the bottom of the rim, in front of the number: a shackle (a ring, drawn as a disc with a
// hole) half hidden by the body.
void DrawPadlock(engine::Scene& scene, engine::GameObject* object, const Art& art,
                 LevelNode* node) {
    engine::GameObject* padlock = scene.CreateGameObject("Padlock", object->GetTransform());
    padlock->GetTransform()->LocalPosition = {0, -0.3f, 0};
    AddSprite(scene, "Shackle", padlock, art.disc, {0, 0.06f, 0}, Square(0.2f), PADLOCK,
              PADLOCK_METAL);
    AddSprite(scene, "Hole", padlock, art.disc, {0, 0.06f, 0}, Square(0.1f), PADLOCK + 1,
              PADLOCK_HOLE);
    // The body reaches up to y 0.05 and the shackle up to 0.16, so drawing the body last leaves
    // only the arch showing above it.
    AddSprite(scene, "Body", padlock, art.block, {0, -0.05f, 0}, {0.26f, 0.2f, 1}, PADLOCK + 2,
              PADLOCK_METAL);
    // The node gets the parent object, so switching that one object shows or hides all three
    // pictures.
    node->padlock = padlock;
}

void DrawNode(engine::Scene& scene, engine::GameObject* object, const Art& art, int level) {
    auto* node = object->AddComponent<LevelNode>();
    node->level = level;
    node->halo = AddSprite(scene, "Halo", object, art.glow, {}, Square(HALO_SIZE), HALO, HALO_GLOW);
    node->rim = AddSprite(scene, "Rim", object, art.disc, {}, Square(RIM_SIZE), RIM);
    node->face = AddSprite(scene, "Face", object, art.disc, {}, Square(FACE_SIZE), FACE);
    engine::GameObject* number = scene.CreateGameObject("Number", object->GetTransform());
    auto* text = number->AddComponent<engine::TextMesh>();
    text->text = std::to_string(level);
    // Two digits need smaller characters to fit the face.
    text->CharacterSize = level < 10 ? 0.34f : 0.3f;
    text->OutlineWidth = 0.025f;
    text->SortingOrder = NUMBER;
    node->number = text;
    // An arc over the top of the rim, the middle star highest.
    constexpr engine::Vector3 PLACES[LevelNode::STAR_COUNT] = {
        {-0.24f, 0.3f, 0}, {0, 0.37f, 0}, {0.24f, 0.3f, 0}};
    for (std::size_t i = 0; i < node->stars.size(); ++i) {
        node->stars[i] = AddSprite(scene, "Star" + std::to_string(i + 1), object, art.star,
                                   PLACES[i], Square(STAR_SIZE), STAR);
    }
    DrawPadlock(scene, object, art, node);
}

} // namespace

// Level 1 sits at x 0 and the path swings between -1.5 and 1.5, a full wave taking nearly eight
// levels.
float LevelX(int level) {
    return 1.5f * std::sin(static_cast<float>(level - 1) * 0.8f);
}

void DrawMap(engine::Scene& scene, engine::GameObject* map,
             const std::vector<engine::GameObject*>& levels) {
    const Art art;
    DrawBackdrop(scene, map, art, static_cast<float>(levels.size()));
    DrawPath(scene, map, art, static_cast<int>(levels.size()));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Index 0 is level 1, so the order of the list decides each node's number; an entry must
        // not be null.
        DrawNode(scene, levels[i], art, static_cast<int>(i) + 1);
    }
}

} // namespace kit
