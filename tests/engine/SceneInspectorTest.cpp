/*
 * Builds small scenes in memory, turns them into JSON with SceneInspector::Dump and compares the
 * result with values worked out by hand. In most tests the path is the same: create the objects,
 * dump once, take the object list of the first scene and look an object up by its name. A dump
 * shows the state at the moment of the call, so whatever a test wants to see must be set before
 * it. The later tests follow the same data into a file through Write, and look at the bytes on
 * disk, the error text and what is left in the folder.
 */
#include "engine/SceneInspector.hpp"

#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Scene.hpp"
#include "engine/Screen.hpp"
#include "engine/Shapes.hpp"
#include "engine/Sprite.hpp"
#include "engine/SpriteRenderer.hpp"
#include "engine/Text.hpp"
#include "engine/TextMesh.hpp"
#include "support/EngineTest.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

namespace audio::mixing {
// A template inside a nested namespace, so that its full type name carries qualifiers both in
// front of the name and inside the angle brackets. The dump has to lose both and show
// "Fader<Channel>".
template <class T>
struct Fader : engine::Component {};
// Serves only as the template argument above.
struct Channel {};
} // namespace audio::mixing

namespace {

using json = nlohmann::ordered_json;

// Lives in the unnamed namespace, whose spelling in a demangled type name must vanish as well.
struct Marker : engine::Component {};

class SceneInspectorTest : public testing_support::EngineTest {
protected:
    // The object of that name among the scene's objects, searched depth-first.
    static const json* Find(const json& objects, const std::string& name) {
        // The first match in document order wins, so the names looked up in a test should be
        // unique. The result points into the JSON passed in and is valid only as long as that
        // value lives, which is why the tests keep the object list in a local variable.
        for (const json& object : objects) {
            if (object["name"] == name) {
                return &object;
            }
            // Children are searched before the next sibling. The lookup relies on every object
            // having a "children" member, even an empty one, because reading a missing key of a
            // const JSON value is not allowed.
            if (const json* found = Find(object["children"], name)) {
                return found;
            }
        }
        return nullptr;
    }

    static json SceneNames(const json& dump) {
        // Starts as an empty array, not as null, so a dump without scenes would compare as an
        // empty list.
        json names = json::array();
        for (const json& scene : dump["scenes"]) {
            names.push_back(scene["name"]);
        }
        return names;
    }

    static std::string Read(const std::filesystem::path& file) {
        // Binary mode keeps line endings and bytes as they are on disk. A file that cannot be
        // opened reads as an empty string.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(SceneInspectorTest, ObjectsShowTheirStateComponentsAndPlaceInTheTree) {
    engine::Scene scene = MakeScene("Level");
    engine::GameObject* world = scene.CreateGameObject("World");
    // The parent is both moved and scaled, so world and local values differ for everything below
    // it. Hero's world position is 10 + 2 * 1 = 12, 20 + 2 * 2 = 24 and 0 + 1 * 3 = 3.
    world->GetTransform()->LocalPosition = {10, 20, 0};
    world->GetTransform()->LocalScale = {2, 2, 1};
    engine::GameObject* hero = scene.CreateGameObject("Hero", world->GetTransform());
    hero->GetTransform()->LocalPosition = {1, 2, 3};
    hero->GetTransform()->LocalScale = {0.5f, 0.5f, 1};
    hero->AddComponent<audio::mixing::Fader<audio::mixing::Channel>>();
    hero->AddComponent<Marker>();
    engine::GameObject* hat = scene.CreateGameObject("Hat", hero->GetTransform());
    // Hero's scale in the world is 2 * 0.5 = 1, so the hat's offset is added unscaled: 12 + 1 =
    // 13, 24 + 0.1 = 24.1 and 3 + 0 = 3.
    hat->GetTransform()->LocalPosition = {1, 0.1f, 0};
    // An inactive object is still listed, with both of its active flags false. Its own position is
    // zero, so it shows that of World.
    scene.CreateGameObject("Hidden", world->GetTransform())->SetActive(false);
    scene.CreateGameObject("Ground");

    const json dump = engine::SceneInspector::Dump();

    // Level, and the persistent scene that follows it.
    ASSERT_EQ(dump["scenes"].size(), 2u);
    EXPECT_EQ(dump["scenes"][0]["name"], "Level");
    // "position" is the place in the world while "scale" is the object's own: Hero shows 0.5, not
    // 1. The keys stand in the order of the dump, since this JSON type keeps and compares the
    // order of members. 24.1 is compared as a double, so the dump must hold the short decimal and
    // not the float widened with its extra digits.
    const json expected = json::parse(R"([
      {"name": "World", "activeSelf": true, "activeInHierarchy": true, "components": [],
       "position": [10, 20, 0], "scale": [2, 2, 1], "children": [
        {"name": "Hero", "activeSelf": true, "activeInHierarchy": true,
         "components": ["Fader<Channel>", "Marker"],
         "position": [12, 24, 3], "scale": [0.5, 0.5, 1], "children": [
          {"name": "Hat", "activeSelf": true, "activeInHierarchy": true, "components": [],
           "position": [13, 24.1, 3], "scale": [1, 1, 1], "children": []}]},
        {"name": "Hidden", "activeSelf": false, "activeInHierarchy": false, "components": [],
         "position": [10, 20, 0], "scale": [1, 1, 1], "children": []}]},
      {"name": "Ground", "activeSelf": true, "activeInHierarchy": true, "components": [],
       "position": [0, 0, 0], "scale": [1, 1, 1], "children": []}
    ])");
    EXPECT_EQ(dump["scenes"][0]["objects"], expected) << dump["scenes"][0]["objects"].dump(2);
}

TEST_F(SceneInspectorTest, InterfaceObjectsShowTheirRectTextAndLabel) {
    engine::Scene scene = MakeScene("Menu");
    engine::GameObject* panel = scene.CreateUiObject("Panel");
    auto* panelRect = static_cast<engine::RectTransform*>(panel->GetTransform());
    panelRect->SizeDelta = {200, 100};
    engine::GameObject* stretch = scene.CreateUiObject("Stretch", panel->GetTransform());
    auto* stretchRect = static_cast<engine::RectTransform*>(stretch->GetTransform());
    // The size of a stretched rectangle is the part of the parent between the anchors plus
    // SizeDelta: 200 * (1 - 0) - 20 = 180 wide and 100 * (1 - 0.5) + 10 = 60 high.
    stretchRect->AnchorMin = {0, 0.5f};
    stretchRect->AnchorMax = {1, 1};
    stretchRect->SizeDelta = {-20, 10};
    scene.CreateUiObject("Title", panel->GetTransform())
        ->AddComponent<engine::Text>()
        ->SetText("Olá, jogador");
    engine::GameObject* play = scene.CreateUiObject("Play", panel->GetTransform());
    play->AddComponent<engine::Image>();
    play->AddComponent<engine::Button>();
    scene.CreateUiObject("Caption", play->GetTransform())
        ->AddComponent<engine::Text>()
        ->SetText("Jogar");
    // A button without any text below it, to show that the label is then empty and not left out.
    scene.CreateUiObject("Bare", panel->GetTransform())->AddComponent<engine::Button>();

    // Copies the list out of the temporary dump. A reference would dangle as soon as the statement
    // ends.
    const json objects = engine::SceneInspector::Dump()["scenes"][0]["objects"];

    const json* stretched = Find(objects, "Stretch");
    // Has to stop the test, as the pointer is dereferenced next.
    ASSERT_NE(stretched, nullptr);
    EXPECT_EQ((*stretched)["rect"], json::parse(R"({"anchorMin": [0, 0.5], "anchorMax": [1, 1],
        "sizeDelta": [-20, 10], "width": 180, "height": 60})"));
    EXPECT_EQ((*Find(objects, "Panel"))["rect"]["width"], 200);
    EXPECT_EQ((*Find(objects, "Title"))["text"], "Olá, jogador");
    // Only buttons get a label; a text on its own has just its text.
    EXPECT_FALSE(Find(objects, "Title")->contains("label"));

    const json& button = *Find(objects, "Play");
    // Components come in the order they were added, and the RectTransform is not among them.
    EXPECT_EQ(button["components"], json({"Image", "Button"}));
    EXPECT_EQ(button["label"], "Jogar") << "the label is the text of a child";
    EXPECT_FALSE(button.contains("text")) << "the button's object holds no text of its own";
    EXPECT_EQ((*Find(objects, "Bare"))["label"], "");
    // An image without a sprite has a null texture and no width or height members at all.
    EXPECT_EQ(button["image"], json::parse(R"({"texture": null, "alpha": 1})"));
}

TEST_F(SceneInspectorTest, InterfaceObjectsShowWhereTheyLieAndTextsHowLargeTheyComeOut) {
    engine::Screen::SetSize(1000, 800);
    engine::Screen::SetDpi(160);
    engine::Scene scene = MakeScene("Menu");
    engine::GameObject* canvas = scene.CreateUiObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = scene.CreateUiObject("Panel", canvas->GetTransform());
    auto* panelRect = static_cast<engine::RectTransform*>(panel->GetTransform());
    // With both anchors and the pivot in the same corner of the canvas, AnchoredPosition and
    // SizeDelta turn up unchanged as the x, y, width and height of the screen rectangle.
    panelRect->AnchorMin = panelRect->AnchorMax = panelRect->Pivot = {0, 0};
    panelRect->AnchoredPosition = {100, 50};
    panelRect->SizeDelta = {200, 40};
    auto* fitting =
        scene.CreateUiObject("Fitting", panel->GetTransform())->AddComponent<engine::Text>();
    fitting->SetText("Jogar");
    fitting->FontSize = 20;
    auto* spilling =
        scene.CreateUiObject("Spilling", panel->GetTransform())->AddComponent<engine::Text>();
    spilling->SetText("abcdefghijklmnopqrstuvwxyz");
    // Far too small on purpose: 26 letters at 20 px need 26 * 11 = 286 px of width, and even at 8
    // px they would need more than 114.
    static_cast<engine::RectTransform*>(spilling->GetTransform())->SizeDelta = {50, 10};

    const json objects = engine::SceneInspector::Dump()["scenes"][0]["objects"];

    EXPECT_EQ((*Find(objects, "Canvas"))["screenRect"], json({0, 0, 1000, 800}));
    EXPECT_EQ((*Find(objects, "Panel"))["screenRect"], json({100, 50, 200, 40}));
    // Centred in the panel by the default anchors, 100 x 100.
    EXPECT_EQ((*Find(objects, "Fitting"))["screenRect"], json({150, 20, 100, 100}));
    // The text's own extent, not that of its 100 x 100 rectangle: five letters of 0.55 * 20 = 11
    // px give 55, and one line of 1.2 * 20 gives 24.
    EXPECT_EQ((*Find(objects, "Fitting"))["textSize"], json({55, 24}));
    EXPECT_EQ((*Find(objects, "Fitting"))["fits"], true);
    EXPECT_EQ((*Find(objects, "Spilling"))["fits"], false);
    // The members about text size belong to texts only.
    EXPECT_FALSE(Find(objects, "Panel")->contains("textSize"));
}

TEST_F(SceneInspectorTest, AnAnnotationAddsMembersToEveryObject) {
    engine::Scene scene = MakeScene("Menu");
    engine::GameObject* parent = scene.CreateGameObject("Parent");
    scene.CreateGameObject("Child", parent->GetTransform());

    // The callback receives each object together with the JSON made for it and may add to it.
    // Checking a parent and its child shows that it is called below the top level too. Inside the
    // lambda the parameter hides the type alias of the same name.
    const json dump = engine::SceneInspector::Dump(
        [](const engine::GameObject& object, json& json) { json["seen"] = object.GetName(); });

    const json& objects = dump["scenes"][0]["objects"];
    EXPECT_EQ((*Find(objects, "Parent"))["seen"], "Parent");
    EXPECT_EQ((*Find(objects, "Child"))["seen"], "Child");
}

TEST_F(SceneInspectorTest, AnImageShowsItsTexturesNameSpriteSizeAndOpacity) {
    engine::Scene scene = MakeScene("Menu");
    auto* image = scene.CreateUiObject("Banner")->AddComponent<engine::Image>();
    auto texture = engine::Texture::Create(4, 4, engine::TextureFormat::RGBA32, false);
    texture->Name = "https://example.com/banner.png";
    // The sprite covers only 3 x 2 of the 4 x 4 texture, so the expected width and height can come
    // only from the sprite.
    image->sprite = engine::Sprite::Create(texture, {0, 0, 3, 2}, {0, 0});
    // A quarter is exact in binary, so it compares equal to the parsed 0.25 without rounding.
    image->Color.a = 0.25f;
    const json objects = engine::SceneInspector::Dump()["scenes"][0]["objects"];
    EXPECT_EQ((*Find(objects, "Banner"))["image"],
              json::parse(R"({"texture": "https://example.com/banner.png", "width": 3,
                             "height": 2, "alpha": 0.25})"));
}

TEST_F(SceneInspectorTest, AWorldSpriteShowsItsPictureAndOrderAndAWorldTextItsText) {
    engine::Scene scene = MakeScene("Map");
    engine::GameObject* node = scene.CreateGameObject("Node");
    auto* drawn = node->AddComponent<engine::SpriteRenderer>();
    drawn->sprite = engine::Sprite::Whole(engine::Shapes::Disc(8));
    // A negative order shows that the sign is kept.
    drawn->SortingOrder = -3;
    scene.CreateGameObject("Number", node->GetTransform())->AddComponent<engine::TextMesh>()->text =
        "12";
    // A renderer without a sprite still shows its opacity and sorting order, but has no width or
    // height.
    scene.CreateGameObject("Blank")->AddComponent<engine::SpriteRenderer>();
    const json objects = engine::SceneInspector::Dump()["scenes"][0]["objects"];
    EXPECT_EQ((*Find(objects, "Node"))["sprite"],
              json::parse(R"({"texture": "Disc", "width": 8, "height": 8, "alpha": 1,
                             "sortingOrder": -3})"));
    EXPECT_EQ((*Find(objects, "Number"))["text"], "12");
    EXPECT_EQ((*Find(objects, "Blank"))["sprite"],
              json::parse(R"({"texture": null, "alpha": 1, "sortingOrder": 0})"));
}

TEST_F(SceneInspectorTest, LoadedScenesComeInListOrderAndThePersistentSceneLast) {
    for (const char* name : {"Menu", "Dialog", "Game"}) {
        // The name is captured by value, because the callback runs when the scene is loaded, long
        // after this loop has ended.
        engine::SceneManager::RegisterScene(name, [name](engine::Scene& scene) {
            scene.CreateGameObject(std::string(name) + "Root");
        });
    }
    // Registering a scene does not load it, so only the persistent scene is there.
    EXPECT_EQ(SceneNames(engine::SceneInspector::Dump()), json({"DontDestroyOnLoad"}));

    engine::SceneManager::LoadSceneAsync("Menu", engine::LoadSceneMode::Single);
    engine::SceneManager::LoadSceneAsync("Dialog", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::GetSceneByName("Dialog").IsLoaded(); }, 10));
    // Takes the only object out of Menu. Menu stays in the list with no objects, and the
    // persistent scene gains one.
    engine::Object::DontDestroyOnLoad(
        engine::SceneManager::GetSceneByName("Menu").FindGameObject("MenuRoot"));
    // No frame runs between this request and the dump, so Game is still loading when the dump is
    // made. Running frames here would spoil the check.
    engine::SceneManager::LoadSceneAsync("Game", engine::LoadSceneMode::Additive);

    const json dump = engine::SceneInspector::Dump();

    EXPECT_EQ(SceneNames(dump), json({"Menu", "Dialog", "DontDestroyOnLoad"}))
        << "a scene still loading is left out";
    EXPECT_TRUE(dump["scenes"][0]["objects"].empty());
    EXPECT_EQ(dump["scenes"][1]["objects"][0]["name"], "DialogRoot");
    ASSERT_EQ(dump["scenes"][2]["objects"].size(), 1u);
    EXPECT_EQ(dump["scenes"][2]["objects"][0]["name"], "MenuRoot");
}

TEST_F(SceneInspectorTest, TypeNamesLoseEveryNamespace) {
    // Only qualifiers go, wherever they stand: "a::b_2::Pair<a::X*, const b::Y&>" loses "a::b_2::"
    // in front and "a::" and "b::" in the arguments, while const, *, &, numbers and the space in
    // "> >" stay.
    const struct {
        const char* demangled;
        const char* shown;
    } cases[] = {
        {"Button", "Button"},
        {"Vantrel::SoundManager", "SoundManager"},
        {"(anonymous namespace)::Marker", "Marker"},
        {"app::(anonymous namespace)::Probe", "Probe"},
        {"kit::Holder<std::vector<int, std::allocator<int> >, 2>",
         "Holder<vector<int, allocator<int> >, 2>"},
        {"a::b_2::Pair<a::X*, const b::Y&>", "Pair<X*, const Y&>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::SceneInspector::UnqualifiedName(c.demangled), c.shown) << c.demangled;
    }
}

TEST_F(SceneInspectorTest, NumbersWithoutAJsonFormShowAsNull) {
    engine::Scene scene = MakeScene();
    engine::GameObject* lost = scene.CreateUiObject("Lost");
    // Each vector has one bad number among good ones, to show that only the bad one becomes null.
    lost->GetTransform()->LocalPosition = {std::nanf(""), 1, 2};
    lost->GetTransform()->LocalScale = {1, std::numeric_limits<float>::infinity(), 1};
    static_cast<engine::RectTransform*>(lost->GetTransform())->SizeDelta = {std::nanf(""), 5};

    json dump;
    // The value is declared outside the macro so that it can be read afterwards.
    ASSERT_NO_THROW(dump = engine::SceneInspector::Dump());
    const json& object = dump["scenes"][0]["objects"][0];
    // A NaN stored as a number would not equal null here, so the replacement must already be made
    // in the dump and not only when it is printed.
    EXPECT_EQ(object["position"], json::parse("[null, 1, 2]"));
    EXPECT_EQ(object["scale"], json::parse("[1, null, 1]"));
    EXPECT_EQ(object["rect"]["width"], nullptr);
    EXPECT_EQ(object["rect"]["height"], 5);
    // Writing goes through the same values and must succeed as well.
    EXPECT_TRUE(engine::SceneInspector::Write(DataDir() / "dump.json").Ok());
}

TEST_F(SceneInspectorTest, WriteReplacesTheFileWithThePrettyDump) {
    engine::Scene scene = MakeScene("Menu");
    scene.CreateUiObject("Title")->AddComponent<engine::Text>()->SetText("Olá");
    // 0xff never occurs in valid UTF-8. The literal is split because b is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    scene.CreateUiObject("Broken")->AddComponent<engine::Text>()->SetText("a\xff"
                                                                          "b");
    const std::filesystem::path file = DataDir() / "dump.json";
    // The temporary stream closes at the end of the statement, so the old content is on disk
    // before Write replaces it.
    std::ofstream(file) << "an older dump";

    ASSERT_TRUE(engine::SceneInspector::Write(file).Ok());

    const std::string text = Read(file);
    // The line breaks and the indent of two spaces tell the pretty form from the compact one.
    EXPECT_NE(text.find("\n  \"scenes\": [\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"text\": \"Olá\""), std::string::npos) << "UTF-8 is kept as it is";
    const json back = json::parse(text);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_EQ(back["scenes"][0]["objects"][1]["text"], "a\xEF\xBF\xBD"
                                                       "b")
        << "bad UTF-8 is replaced, not thrown on";
    json expected = engine::SceneInspector::Dump();
    // Set by hand so that the comparison expects the replaced form in the file, whatever the dump
    // in memory holds for this text.
    expected["scenes"][0]["objects"][1]["text"] = "a\xEF\xBF\xBD"
                                                  "b";
    EXPECT_EQ(back, expected);
    // A temporary file left in the folder would raise the count above one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(DataDir()), {}), 1)
        << "nothing is left beside the dump";
}

TEST_F(SceneInspectorTest, AFailedWriteNamesTheFileAndLeavesNothingBehind) {
    MakeScene();
    const std::filesystem::path folder = DataDir() / "out";
    std::filesystem::create_directory(folder);
    // A folder with the very name the dump should get, so the file cannot be put in place.
    const std::filesystem::path occupied = folder / "taken";
    std::filesystem::create_directory(occupied);
    const struct {
        std::filesystem::path file;
        const char* reason;
    } cases[] = {
        {DataDir() / "missing" / "dump.json", "No such file or directory"},
        {occupied, "it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        const engine::Status written = engine::SceneInspector::Write(c.file);
        // Stops on success, since the lines below read the error.
        ASSERT_FALSE(written.Ok()) << c.file;
        EXPECT_NE(written.Error().find(c.file.string()), std::string::npos) << written.Error();
        EXPECT_NE(written.Error().find(c.reason), std::string::npos) << written.Error();
    }
    // A missing parent folder is reported, not created.
    EXPECT_FALSE(std::filesystem::exists(DataDir() / "missing"));
    // Counts the entries of the folder around the target, where a leftover file would show up next
    // to "taken".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1)
        << "only the folder that was in the way";
    EXPECT_TRUE(std::filesystem::is_empty(occupied));
}

} // namespace
