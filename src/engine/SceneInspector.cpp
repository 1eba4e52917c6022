/*
 * Turns the live object hierarchy into a JSON tree. `Dump` goes through the loaded scenes of the
 * runtime's scene stack and then the persistent one; each scene's roots go through `ObjectJson`,
 * which calls itself for the children and hands down the world position and scale reached so far.
 * Nothing is cached: a call reads the objects as they stand, and `Write` builds the whole text
 * before it hands it to the file writer. Floats pass through `Number`, which keeps them short and
 * valid as JSON.
 */
#include "engine/SceneInspector.hpp"

#include "engine/AtomicFile.hpp"
#include "engine/Button.hpp"
#include "engine/Demangle.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Runtime.hpp"
#include "engine/Scene.hpp"
#include "engine/Sprite.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/TextMesh.hpp"
#include "engine/TextMetrics.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace engine {
namespace {

// The shortest text that reads back as the float, as a double: 0.1f shows as 0.1, not as
// 0.10000000149011612. NaN and infinities have no JSON form and show as null.
nlohmann::ordered_json Number(float value) {
    if (!std::isfinite(value)) {
        return nullptr;
    }
    // 32 characters are enough for a float in its shortest form, so the error code is not looked
    // at. `to_chars` writes no terminating zero, which is why `end` is kept for the way back.
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    double shortest = value;
    std::from_chars(text, end, shortest);
    return shortest;
}

// A vector becomes an array, such as [1.5, 0.1]; a component that is not finite turns into null
// and leaves the others as they are.
nlohmann::ordered_json Numbers(Vector2 v) {
    return {Number(v.x), Number(v.y)};
}

nlohmann::ordered_json Numbers(Vector3 v) {
    return {Number(v.x), Number(v.y), Number(v.z)};
}

Vector3 Scaled(Vector3 a, Vector3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// `parentPosition` and `parentScale` are the parent's in the world; the engine has no rotation.
// The picture an image widget or a world sprite shows: its texture's name (an asset's, or the
// address a downloaded picture came from), the sprite's size, and the drawable's opacity.
nlohmann::ordered_json PictureJson(const std::shared_ptr<Sprite>& sprite, const Color& colour) {
    // The texture stays null when there is no sprite or the sprite has no texture. Width and
    // height are then absent, while alpha is written either way.
    nlohmann::ordered_json json = {{"texture", nullptr}};
    if (sprite && sprite->GetTexture()) {
        const Rect area = sprite->GetRect();
        json["texture"] = sprite->GetTexture()->Name;
        json["width"] = Number(area.width);
        json["height"] = Number(area.height);
    }
    json["alpha"] = Number(colour.a);
    return json;
}

nlohmann::ordered_json ObjectJson(const GameObject& object, Vector3 parentPosition,
                                  Vector3 parentScale, const SceneInspector::Annotation& annotate) {
    const Transform& transform = *object.GetTransform();
    // Without rotation, scaling the local offset and adding it is enough: under a parent at x = 10
    // with scale 2, a local x of 3 lies at 10 + 2 * 3 = 16 in the world.
    const Vector3 position = parentPosition + Scaled(parentScale, transform.LocalPosition);
    const Vector3 scale = Scaled(parentScale, transform.LocalScale);

    nlohmann::ordered_json components = nlohmann::ordered_json::array();
    for (const Component* component : object.GetComponents<Component>()) {
        if (component != &transform) {
            components.push_back(
                SceneInspector::UnqualifiedName(Demangle(typeid(*component).name())));
        }
    }
    // The position is the one in the world, but the scale is the object's own local one: a child
    // of scale 1 under a parent of scale 2 shows 1.
    nlohmann::ordered_json json = {
        {"name", object.GetName()},
        {"activeSelf", object.ActiveSelf()},
        {"activeInHierarchy", object.ActiveInHierarchy()},
        {"components", std::move(components)},
        {"position", Numbers(position)},
        {"scale", Numbers(transform.LocalScale)},
    };
    if (const auto* rect = dynamic_cast<const RectTransform*>(&transform)) {
        const Rect area = rect->GetRect();
        json["rect"] = {
            {"anchorMin", Numbers(rect->AnchorMin)}, {"anchorMax", Numbers(rect->AnchorMax)},
            {"sizeDelta", Numbers(rect->SizeDelta)}, {"width", Number(area.width)},
            {"height", Number(area.height)},
        };
        const Rect placed = rect->GetScreenRect();
        json["screenRect"] = {Number(placed.x), Number(placed.y), Number(placed.width),
                              Number(placed.height)};
    }
    // An object with both kinds of text shows only the `Text`. The measured size and the fit need
    // a rectangle, so they are absent when the transform is a plain one.
    if (const auto* text = object.GetComponent<Text>()) {
        json["text"] = text->GetText();
        if (const auto* rect = dynamic_cast<const RectTransform*>(&transform)) {
            const TextMetrics::Measured drawn =
                TextMetrics::Measure(*text, rect->GetScreenRect(), 1);
            json["textSize"] = Numbers(drawn.size);
            json["fits"] = drawn.fits;
        }
    } else if (const auto* mesh = object.GetComponent<TextMesh>()) {
        json["text"] = mesh->text;
    }
    if (const auto* button = object.GetComponent<Button>()) {
        json["label"] = button->Label();
    }
    if (const auto* image = object.GetComponent<Image>()) {
        json["image"] = PictureJson(image->sprite, image->Color);
    }
    if (const auto* drawn = object.GetComponent<SpriteRenderer>()) {
        json["sprite"] = PictureJson(drawn->sprite, drawn->Color);
        json["sprite"]["sortingOrder"] = drawn->SortingOrder;
    }
    // Calling an empty `std::function` throws, hence the test. The children are assigned
    // afterwards, so a "children" member set by an annotation would be overwritten.
    if (annotate) {
        annotate(object, json);
    }
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const Transform* child : transform.GetChildren()) {
        children.push_back(ObjectJson(*child->GetGameObject(), position, scale, annotate));
    }
    json["children"] = std::move(children);
    return json;
}

nlohmann::ordered_json SceneJson(const Scene& scene, const SceneInspector::Annotation& annotate) {
    nlohmann::ordered_json objects = nlohmann::ordered_json::array();
    for (const GameObject* root : scene.GetRootGameObjects()) {
        // A root has no parent, so it starts from the origin and scale one, which makes its world
        // position equal its local one.
        objects.push_back(ObjectJson(*root, Vector3{}, Vector3::One(), annotate));
    }
    return {{"name", scene.GetName()}, {"objects", std::move(objects)}};
}

} // namespace

nlohmann::ordered_json SceneInspector::Dump(const Annotation& annotate) {
    const SceneStack& stack = Runtime::Current().m_sceneStack;
    nlohmann::ordered_json scenes = nlohmann::ordered_json::array();
    // The persistent scene is not in this list and is added after the loop.
    for (const auto& data : stack.Listed()) {
        if (data->state == SceneData::State::Loaded) {
            scenes.push_back(SceneJson(Scene(data), annotate));
        }
    }
    scenes.push_back(SceneJson(SceneManager::GetPersistentScene(), annotate));
    return {{"scenes", std::move(scenes)}};
}

// Text that is not valid UTF-8 gets replacement characters, because the library's default is to
// throw, and one bad label would then cost the whole dump. Other non-ASCII text is written
// unescaped.
Status SceneInspector::Write(const std::filesystem::path& file, const Annotation& annotate) {
    return AtomicFile::Write(
        file, Dump(annotate).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                  '\n');
}

std::string SceneInspector::UnqualifiedName(std::string name) {
    constexpr std::string_view ANONYMOUS = "(anonymous namespace)::";
    // This has to come first: the loop below drops only letters, digits and underscores, so it
    // would stop at the closing parenthesis and leave the marker in the result.
    for (auto at = name.find(ANONYMOUS); at != std::string::npos; at = name.find(ANONYMOUS)) {
        name.erase(at, ANONYMOUS.size());
    }
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // For "a::Box<b::Item, 2>", the first "::" removes "a"; the second removes "b" and stops
        // at "<", which gives "Box<Item, 2>". The extra step of `i` skips the second colon.
        if (name.compare(i, 2, "::") == 0) {
            // Drop the qualifier just copied, back to the start of its identifier.
            while (!plain.empty() && (std::isalnum(static_cast<unsigned char>(plain.back())) ||
                                      plain.back() == '_')) {
                plain.pop_back();
            }
            ++i;
        } else {
            plain += name[i];
        }
    }
    return plain;
}

} // namespace engine
