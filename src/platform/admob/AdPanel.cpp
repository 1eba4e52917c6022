/*
 * Builds a full-screen canvas in code and animates it from the clock and the screen size alone, so
 * no animation state builds up between frames. `Open` creates the objects, keeps pointers to the
 * parts that change and calls `Show` once, so the page is laid out before its first `Update`; from
 * then on `Update` calls `Show` with the current real time. The panel never ends itself: the
 * countdown stops at zero and the button only runs the callback, so the opener has to call
 * `Close`.
 */
#include "platform/admob/AdPanel.hpp"

#include "engine/AudioSource.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/CanvasScaler.hpp"
#include "engine/GameObject.hpp"
#include "engine/Resources.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"
#include "engine/Time.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace GoogleMobileAds::Api {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Designed for a 1080 x 1920 phone; the picture and the texts fit 960 x 960 units, the least
// that any phone or tablet gives in either orientation.
constexpr engine::Vector2 PICTURE_SIZE = {760, 460};
// The top row takes 40 + 560 + 280 + 40 = 920 units for the margins, the label and the close
// button, which leaves 40 of the 960 to spare.
constexpr float MARGIN = 40;
constexpr int GEMS = 5;
const engine::Color GEM_COLORS[GEMS] = {{1.00f, 0.55f, 0.15f, 1},
                                        {0.20f, 0.80f, 0.75f, 1},
                                        {0.95f, 0.35f, 0.60f, 1},
                                        {0.45f, 0.85f, 0.30f, 1},
                                        {0.35f, 0.55f, 1.00f, 1}};

engine::RectTransform* RectOf(engine::GameObject* object) {
    return static_cast<engine::RectTransform*>(object->GetTransform());
}

// One point serves as both anchors and the pivot, so `position` is measured from the parent's
// corner or centre to the same point of the object: {1, 1} with {-40, -40} leaves 40 units to the
// top and right edges.
engine::GameObject* Add(engine::GameObject* parent, const char* name, engine::Vector2 anchor,
                        engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject* object = parent->GetScene().CreateUiObject(name, parent->GetTransform());
    engine::RectTransform* rect = RectOf(object);
    rect->AnchorMin = anchor;
    rect->AnchorMax = anchor;
    rect->Pivot = anchor;
    rect->AnchoredPosition = position;
    rect->SizeDelta = size;
    return object;
}

// With the anchors on opposite corners, the zero size means no difference from the parent, so the
// object follows the parent's size.
engine::GameObject* AddStretched(engine::GameObject* parent, const char* name) {
    engine::GameObject* object = Add(parent, name, {0.5f, 0.5f}, {0, 0}, {0, 0});
    RectOf(object)->AnchorMin = {0, 0};
    RectOf(object)->AnchorMax = {1, 1};
    return object;
}

engine::Image* AddPicture(engine::GameObject* parent, const char* name,
                          const std::shared_ptr<engine::Texture>& shape, engine::Vector2 size,
                          engine::Color color) {
    auto* image = Add(parent, name, {0.5f, 0.5f}, {0, 0}, size)->AddComponent<engine::Image>();
    image->sprite = engine::Sprite::Whole(shape, {0.5f, 0.5f});
    image->Color = color;
    return image;
}

engine::Text* AddText(engine::GameObject* parent, const char* name, engine::Vector2 anchor,
                      engine::Vector2 position, engine::Vector2 size, std::string text) {
    auto* label = Add(parent, name, anchor, position, size)->AddComponent<engine::Text>();
    label->SetText(std::move(text));
    return label;
}

} // namespace

AdPanel* AdPanel::Open(double endsAt, std::function<void()> onClose) {
    engine::GameObject* canvas =
        engine::SceneManager::GetPersistentScene().CreateUiObject(OBJECT_NAME);
    canvas->AddComponent<engine::Canvas>()->SortingOrder = SORTING_ORDER;
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    scaler->UiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->ReferenceResolution = {1080, 1920};
    scaler->MatchWidthOrHeight = 0.5f;
    auto* group = canvas->AddComponent<engine::CanvasGroup>();
    group->Interactable = true;
    group->BlocksRaycasts = true;
    // Stretched over the canvas rather than the content, so the colour also fills the strips
    // outside the safe area.
    AddStretched(canvas, "Backdrop")->AddComponent<engine::Image>()->Color = {0.06f, 0.05f, 0.12f,
                                                                              1};

    auto* panel = canvas->AddComponent<AdPanel>();
    panel->m_openedAt = engine::Time::RealtimeSinceStartup();
    panel->m_endsAt = endsAt;
    engine::GameObject* content = AddStretched(canvas, "Content");
    panel->m_content = RectOf(content);

    engine::GameObject* picture = Add(content, "Picture", {0.5f, 0.5f}, {0, 0}, PICTURE_SIZE);
    picture->AddComponent<engine::Image>()->Color = {0.30f, 0.16f, 0.52f, 1};
    panel->m_glow = RectOf(AddPicture(picture, "Glow", engine::Shapes::Glow(128), {320, 320},
                                      {1.0f, 0.85f, 0.4f, 0.45f})
                               ->GetGameObject());
    const auto disc = engine::Shapes::Disc(64);
    for (int i = 0; i < GEMS; ++i) {
        const std::string name = "Gem" + std::to_string(i + 1);
        panel->m_gems.push_back(AddPicture(picture, name.c_str(), disc, {90, 90}, GEM_COLORS[i]));
    }
    panel->m_star =
        AddPicture(picture, "Star", engine::Shapes::Star(64), {100, 100}, {1.0f, 0.9f, 0.3f, 1});

    auto* sponsored =
        AddText(content, "Sponsored", {0, 1}, {MARGIN, -MARGIN}, {560, 150}, SPONSORED_LABEL);
    sponsored->Alignment = engine::TextAnchor::MiddleLeft;
    panel->m_countdown = AddText(content, "Countdown", {0.5f, 0}, {0, MARGIN}, {760, 90}, "");

    engine::GameObject* close = Add(content, "CloseButton", {1, 1}, {-MARGIN, -MARGIN}, {280, 150});
    close->AddComponent<engine::Image>();
    close->AddComponent<engine::Button>()->OnClick.AddListener(std::move(onClose));
    AddStretched(close, "Text")->AddComponent<engine::Text>()->SetText(CLOSE_LABEL);

    auto* tune = canvas->AddComponent<engine::AudioSource>();
    tune->Clip = engine::Resources::Load<engine::AudioClip>(TUNE);
    tune->Loop = true;
    tune->Volume = 0.8f;
    if (tune->Clip) {
        tune->Play();
    }
    // Has to come last: `Show` uses the content, countdown, glow, star and gem pointers without
    // checking them. Passing the opening time starts the animation at t = 0.
    panel->Show(panel->m_openedAt);
    return panel;
}

void AdPanel::Close() {
    // The panel is a component of the canvas object, so the whole page goes with it; the pointer
    // from `Open` must not be used afterwards.
    engine::Object::Destroy(GetGameObject());
}

void AdPanel::Update() {
    Show(engine::Time::RealtimeSinceStartup());
}

void AdPanel::Show(double now) {
    const engine::Rect safe = engine::Screen::SafeArea();
    const auto width = static_cast<float>(engine::Screen::Width());
    const auto height = static_cast<float>(engine::Screen::Height());
    // A screen without a size would mean dividing by zero, so the previous anchors stay. Otherwise
    // pixels become fractions: a `safe.y` of 100 on a height of 2000 gives a lower anchor of 0.05.
    if (width > 0 && height > 0) {
        m_content->AnchorMin = engine::Vector2{safe.x / width, safe.y / height};
        m_content->AnchorMax =
            engine::Vector2{(safe.x + safe.width) / width, (safe.y + safe.height) / height};
    }

    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only once the end is reached; the
    // clamp holds it there.
    const double left = std::max(0.0, std::ceil(m_endsAt - now));
    m_countdown->SetText("Recompensa em " + std::to_string(static_cast<long>(left)) + " s");

    // The gems hop in a wave under a star that circles them, before a pulsing glow.
    const auto t = static_cast<float>(now - m_openedAt);
    for (int i = 0; i < GEMS; ++i) {
        // The absolute sine repeats every 1 / 1.2, about 0.83 seconds, and the gems are spread
        // evenly over that period. At t = 0 gem 0 is at y = -60, while gem 1 has a hop of about
        // 0.59 and is near y = 16.
        const float hop = std::fabs(std::sin(PI * (1.2f * t + static_cast<float>(i) / GEMS)));
        RectOf(m_gems[static_cast<std::size_t>(i)]->GetGameObject())->AnchoredPosition =
            engine::Vector2{-280.0f + 140.0f * static_cast<float>(i), -60.0f + 130.0f * hop};
    }
    RectOf(m_star->GetGameObject())->AnchoredPosition =
        engine::Vector2{260 * std::cos(1.5f * t), 100 + 50 * std::sin(1.5f * t)};
    // Swings between 0.8 and 1.2 once every two seconds; at its largest the glow is 384 units,
    // within the picture's height of 460.
    const float pulse = 1 + 0.2f * std::sin(2 * PI * 0.5f * t);
    m_glow->LocalScale = engine::Vector3{pulse, pulse, 1};
}

} // namespace GoogleMobileAds::Api
