#include "app/scenes/LevelBackdrops.hpp"

#include "engine/GameObject.hpp"
#include "engine/Scene.hpp"
#include "engine/Shapes.hpp"
#include "engine/SpriteRenderer.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace app {
namespace {

using engine::Color;

struct Look {
    Color skyLow, skyHigh;
    Color sun; // or the moon
    float sunX, sunY, sunSize;
    Color farHills, nearHills;
    Color clouds; // fully transparent: none
    bool stars;
};

// Morning meadow, sunset, night, desert, snow, candy, sea, volcano dusk.
// clang-format off
constexpr std::array<Look, 8> LOOKS{{
    // sky low, sky high, sun, its x, y and size, far hills, near hills, clouds, stars
    {{0.78f, 0.92f, 1, 1}, {0.33f, 0.62f, 0.97f, 1}, {1, 0.93f, 0.5f, 1}, 1.3f, 3, 1.4f,
     {0.47f, 0.8f, 0.42f, 1}, {0.28f, 0.62f, 0.27f, 1}, {0.97f, 0.98f, 1, 1}, false},
    {{1, 0.72f, 0.45f, 1}, {0.5f, 0.3f, 0.66f, 1}, {1, 0.6f, 0.3f, 1}, -1, 0.2f, 2,
     {0.55f, 0.3f, 0.5f, 1}, {0.36f, 0.18f, 0.38f, 1}, {1, 0.8f, 0.78f, 1}, false},
    {{0.2f, 0.22f, 0.5f, 1}, {0.04f, 0.06f, 0.2f, 1}, {0.96f, 0.95f, 0.85f, 1}, 1.2f, 3.2f, 1.2f,
     {0.16f, 0.21f, 0.44f, 1}, {0.08f, 0.12f, 0.3f, 1}, {0, 0, 0, 0}, true},
    {{1, 0.9f, 0.62f, 1}, {0.98f, 0.64f, 0.35f, 1}, {1, 0.98f, 0.82f, 1}, -1.1f, 2.8f, 1.7f,
     {0.93f, 0.7f, 0.4f, 1}, {0.84f, 0.52f, 0.26f, 1}, {0, 0, 0, 0}, false},
    {{0.8f, 0.9f, 0.99f, 1}, {0.42f, 0.62f, 0.92f, 1}, {1, 1, 0.92f, 1}, 1.2f, 2.9f, 1.2f,
     {0.68f, 0.79f, 0.95f, 1}, {0.97f, 0.99f, 1, 1}, {1, 1, 1, 1}, false},
    {{1, 0.86f, 0.93f, 1}, {0.8f, 0.58f, 0.9f, 1}, {1, 0.95f, 0.7f, 1}, -1.2f, 3, 1.3f,
     {1, 0.62f, 0.78f, 1}, {0.93f, 0.4f, 0.62f, 1}, {1, 0.96f, 0.98f, 1}, false},
    {{0.62f, 0.93f, 0.95f, 1}, {0.18f, 0.56f, 0.85f, 1}, {1, 0.95f, 0.6f, 1}, 1.1f, 2.6f, 1.5f,
     {0.1f, 0.56f, 0.7f, 1}, {0.04f, 0.4f, 0.6f, 1}, {0.95f, 0.99f, 1, 1}, false},
    {{0.95f, 0.45f, 0.25f, 1}, {0.33f, 0.09f, 0.2f, 1}, {1, 0.78f, 0.4f, 1}, 0.9f, 2.4f, 2.2f,
     {0.36f, 0.15f, 0.16f, 1}, {0.2f, 0.07f, 0.1f, 1}, {0, 0, 0, 0}, true},
}};
// clang-format on

// A landscape phone's view (ten units high, about twenty-two wide) plus the drift either way.
constexpr float WIDTH = 26;
constexpr float HEIGHT = 10 + 2 * LEVEL_DRIFT + 0.4f;

enum Order : int { SKY = -100, STARS, SUN_GLOW, SUN, CLOUDS, FAR_HILLS, NEAR_HILLS };

// One unit wide at scale 1, pivot in the centre.
std::shared_ptr<engine::Sprite> UnitSprite(std::shared_ptr<engine::Texture> texture) {
    const auto width = static_cast<float>(texture->Width);
    return engine::Sprite::Whole(std::move(texture), {0.5f, 0.5f}, width);
}

// The one sprite `make` gives while any backdrop still shows it: every band draws the same disc
// and glow, a megabyte of pixels each time otherwise; they go with the scene that shows them.
template <class Make>
std::shared_ptr<engine::Sprite> Shared(std::weak_ptr<engine::Sprite>& kept, Make make) {
    auto sprite = kept.lock();
    if (!sprite) {
        sprite = UnitSprite(make());
        kept = sprite;
    }
    return sprite;
}

class Painter {
public:
    Painter(engine::Scene& scene, engine::GameObject* parent) : m_scene(scene), m_parent(parent) {}

    void Add(const char* name, const std::shared_ptr<engine::Sprite>& sprite, float x, float y,
             float width, float height, int order, Color colour) {
        engine::GameObject* object = m_scene.CreateGameObject(name, m_parent->GetTransform());
        object->GetTransform()->LocalPosition = {x, y, 0};
        object->GetTransform()->LocalScale = {width, height, 1};
        auto* drawn = object->AddComponent<engine::SpriteRenderer>();
        drawn->sprite = sprite;
        drawn->SortingOrder = order;
        drawn->Color = colour;
    }

private:
    engine::Scene& m_scene;
    engine::GameObject* m_parent;
};

} // namespace

void DrawLevelBackdrop(engine::Scene& scene, engine::GameObject* background, int band) {
    const Look& look = LOOKS[static_cast<std::size_t>(band) % LOOKS.size()];
    static std::weak_ptr<engine::Sprite> discs;
    static std::weak_ptr<engine::Sprite> glows;
    const auto disc = Shared(discs, [] { return engine::Shapes::Disc(512); });
    const auto glow = Shared(glows, [] { return engine::Shapes::Glow(256); });
    Painter paint(scene, background);
    const auto sky = UnitSprite(engine::Shapes::Gradient(256, look.skyLow, look.skyHigh));
    // The gradient's sprite is one unit wide and 128 high.
    paint.Add("Sky", sky, 0, 0, WIDTH, HEIGHT / 128, SKY, {});
    paint.Add("SunGlow", glow, look.sunX, look.sunY, look.sunSize * 3.5f, look.sunSize * 3.5f,
              SUN_GLOW, {look.sun.r, look.sun.g, look.sun.b, 0.45f});
    paint.Add("Sun", disc, look.sunX, look.sunY, look.sunSize, look.sunSize, SUN, look.sun);
    const auto salt = static_cast<unsigned>(band) * 1000u;
    if (look.stars) {
        for (unsigned i = 0; i < 120; ++i) {
            const float size = 0.03f + 0.05f * engine::Shapes::Scatter(salt + i * 4);
            paint.Add("Star", disc, (engine::Shapes::Scatter(salt + i * 4 + 1) - 0.5f) * WIDTH,
                      -0.5f + (HEIGHT / 2 + 0.5f) * engine::Shapes::Scatter(salt + i * 4 + 2), size,
                      size, STARS,
                      {1, 1, 0.95f, 0.4f + 0.6f * engine::Shapes::Scatter(salt + i * 4 + 3)});
        }
    }
    if (look.clouds.a > 0) {
        // Each cloud is a few overlapping puffs on a flat base.
        for (unsigned i = 0; i < 7; ++i) {
            const float x = -WIDTH / 2 + 2 + (WIDTH - 4) * static_cast<float>(i) / 6 +
                            engine::Shapes::Scatter(salt + i * 3 + 500) - 1.7f;
            const float y = 0.6f + 3 * engine::Shapes::Scatter(salt + i * 3 + 501);
            const float size = 0.7f + 0.5f * engine::Shapes::Scatter(salt + i * 3 + 502);
            paint.Add("Cloud", disc, x - size * 0.55f, y, size, size * 0.8f, CLOUDS, look.clouds);
            paint.Add("Cloud", disc, x, y + size * 0.22f, size * 1.15f, size, CLOUDS, look.clouds);
            paint.Add("Cloud", disc, x + size * 0.6f, y, size * 0.9f, size * 0.75f, CLOUDS,
                      look.clouds);
        }
    }
    // Rows of round hills along the bottom of the view, the far row higher and paler.
    for (int i = 0; i < 12; ++i) {
        const auto n = salt + static_cast<unsigned>(i);
        const float x =
            -WIDTH / 2 + static_cast<float>(i) * 2.4f + engine::Shapes::Scatter(n + 700) - 0.5f;
        const float far = 3.6f + 1.6f * engine::Shapes::Scatter(n + 710);
        paint.Add("FarHill", disc, x, -2.2f - 0.5f * engine::Shapes::Scatter(n + 720) - far / 2,
                  far * 1.3f, far, FAR_HILLS, look.farHills);
        const float near = 4.2f + 1.8f * engine::Shapes::Scatter(n + 730);
        paint.Add("NearHill", disc, x + 1.2f,
                  -3.3f - 0.4f * engine::Shapes::Scatter(n + 740) - near / 2, near * 1.4f, near,
                  NEAR_HILLS, look.nearHills);
    }
}

} // namespace app
