// One level's node on the map: how it looks (played, the current one, open or locked, with a
// padlock) and how many of its three stars are filled follow the kit's progress keys in the
// persistent store
// ("ReachedLevel", "OpenLevel", "Level.{0:000}.StarsCount"), read when the node is enabled and
// each time the game returns to the map.
//
// Main thread only. A new player (no keys) has level 1 current. Stars counts outside 0 to 3 are
// clamped. Not supported: animations of a level being won or opened.
#pragma once

#include "engine/Component.hpp"
#include "engine/Event.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/TextMesh.hpp"

#include <array>

namespace kit {

class LevelNode : public engine::Component {
public:
    enum class Look { Played, Current, Open, Locked };

    static constexpr int STAR_COUNT = 3;

    // The look of `level` as the store has it now: below "ReachedLevel" played, at it current,
    // up to "OpenLevel" open, beyond it locked.
    static Look LookOf(int level);
    // The stars the store holds for `level`, from 0 to STAR_COUNT.
    static int StarsOf(int level);

    int level = 1;
    // The pictures it colours; the scene builds them.
    engine::Ref<engine::SpriteRenderer> rim;
    engine::Ref<engine::SpriteRenderer> face;
    // Shown only on the current level.
    engine::Ref<engine::SpriteRenderer> halo;
    engine::Ref<engine::TextMesh> number;
    std::array<engine::Ref<engine::SpriteRenderer>, STAR_COUNT> stars;
    // The padlock's pictures, shown only on a locked level.
    engine::Ref<engine::GameObject> padlock;

    Look GetLook() const { return m_look; }
    int FilledStars() const { return m_filledStars; }

    // Reads the store and colours the pictures.
    void Refresh();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Look m_look = Look::Locked;
    int m_filledStars = 0;
    engine::Event<>::Id m_listener = 0;
};

} // namespace kit
