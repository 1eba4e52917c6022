/*
 * Checks what the renderer paints by reading single pixels, counting colours in a box or finding
 * the bounds of what was drawn. A test builds canvases and widgets in a scene, runs a frame, has a
 * renderer draw, and only then reads pixels, since they show the last draw. Pixels are counted
 * from the bottom left, while PNG rows run from the top, so the tests that need rows from the top
 * turn y over with 639 - y. Others compare the painted result with the layout's measurements and
 * the event system's hits, or make fonts, pictures and output paths fail.
 */
#include "render/Renderer.hpp"

#include "Pixels.hpp"
#include "engine/Button.hpp"
#include "engine/Canvas.hpp"
#include "engine/CanvasGroup.hpp"
#include "engine/EventSystem.hpp"
#include "engine/GameObject.hpp"
#include "engine/Image.hpp"
#include "engine/InterfaceLayout.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Resources.hpp"
#include "engine/Screen.hpp"
#include "engine/Sprite.hpp"
#include "engine/Text.hpp"
#include "engine/TextMetrics.hpp"
#include "support/EngineTest.hpp"

#include <stb_image.h>

namespace {

using namespace render_testing;

// A 360 x 640 screen at 160 dpi, so that a dp is a pixel.
class RendererTest : public testing_support::EngineTest {
protected:
    // The scene is assigned in the body, not in an initialiser, so that the screen's size and
    // density are already set when it is made.
    RendererTest() {
        engine::Screen::SetSize(360, 640);
        engine::Screen::SetDpi(160);
        m_scene = MakeScene();
    }

    // Canvases made here share a name and a scene, so a test tells them apart by the returned
    // pointer.
    engine::GameObject* AddCanvas(int sortingOrder) {
        engine::GameObject* canvas = m_scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->SortingOrder = sortingOrder;
        return canvas;
    }

    // A widget of that size whose centre lies `centre` from the screen's.
    engine::GameObject* Add(engine::GameObject* parent, engine::Vector2 centre,
                            engine::Vector2 size) {
        // With a canvas as parent, the offset counts from the screen's centre at (180, 320): {-80,
        // 100} with a size of 100 x 100 covers x 50..150 and y 370..470.
        engine::GameObject* object = m_scene.CreateUiObject("Widget", parent->GetTransform());
        auto* rect = static_cast<engine::RectTransform*>(object->GetTransform());
        rect->AnchoredPosition = centre;
        rect->SizeDelta = size;
        return object;
    }

    engine::Image* AddImage(engine::GameObject* parent, engine::Vector2 centre,
                            engine::Color colour) {
        auto* image = Add(parent, centre, {100, 100})->AddComponent<engine::Image>();
        image->Color = colour;
        return image;
    }

    // The button the shell's scenes make: an image, the button, a stretched label.
    engine::GameObject* AddButton(engine::GameObject* parent, engine::Vector2 centre,
                                  const char* label) {
        engine::GameObject* object = Add(parent, centre, {200, 80});
        object->AddComponent<engine::Image>();
        object->AddComponent<engine::Button>();
        // Once the anchors are the parent's opposite corners, a size of zero means no difference
        // from the parent, so the label fills the whole 200 x 80 button.
        engine::GameObject* text = Add(object, {}, {0, 0});
        auto* rect = static_cast<engine::RectTransform*>(text->GetTransform());
        rect->AnchorMin = {0, 0};
        rect->AnchorMax = {1, 1};
        text->AddComponent<engine::Text>()->SetText(label);
        return object;
    }

    engine::Scene m_scene;
};

TEST_F(RendererTest, DrawsImagesAndAButtonWithItsLabelWhereTheirRectanglesLie) {
    engine::GameObject* canvas = AddCanvas(0);
    AddImage(canvas, {-80, 100}, {1, 0, 0, 1});
    // A white texture shows in its image's tint.
    auto white = engine::Texture::Create(2, 2, engine::TextureFormat::RGBA32, false);
    // Fills the alpha bytes too, so the texture is opaque white and multiplying it by the tint
    // gives pure blue.
    std::fill(white->Pixels.data(), white->Pixels.data() + white->Pixels.size(), 255);
    AddImage(canvas, {80, 100}, {0, 0, 1, 1})->sprite = engine::Sprite::Whole(white);
    // Centred on (180, 220), the button covers x 80..280 and y 180..260, which is the box searched
    // for white letters below.
    AddButton(canvas, {0, -100}, "Jogar");
    RunFrames(1);

    render::Renderer renderer;
    renderer.Draw();
    ASSERT_EQ(renderer.Width(), 360);
    ASSERT_EQ(renderer.Height(), 640);
    EXPECT_EQ(renderer.PixelAt(100, 420), RED);
    EXPECT_EQ(renderer.PixelAt(260, 420), BLUE);
    EXPECT_EQ(renderer.PixelAt(5, 5), BACKGROUND);
    // The button's panel beside its label, and the white label within it.
    EXPECT_EQ(renderer.PixelAt(180 - 90, 220), BUTTON);
    // A pixel must be pure white to count, so the smoothed rims of the letters are left out and
    // the bound is kept low.
    EXPECT_GT(CountInBox(renderer, 80, 180, 280, 260, WHITE), 50);
    EXPECT_EQ(CountErrors(), 0);

    const auto file = DataDir() / "screen.png";
    ASSERT_TRUE(renderer.DrawPng(file));
    EXPECT_EQ(renderer.Pixels(), nullptr) << "the picture was handed back as it was written";
    // DrawPng gave its picture away, so a new draw is needed before PixelAt can be compared with
    // the file.
    renderer.Draw();
    int width = 0, height = 0, channels = 0;
    // The last argument makes stb_image return four channels whatever the file holds, so a pixel
    // is 4 bytes in the index sums below.
    stbi_uc* read = stbi_load(file.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(width, 360);
    EXPECT_EQ(height, 640);
    // Rows top to bottom: the red image's centre is 220 rows from the top.
    const stbi_uc* at = read + (220 * 360 + 100) * 4;
    // The parentheses round Pixel{...} are needed: the preprocessor would take the commas in the
    // braces as separating macro arguments.
    EXPECT_EQ((Pixel{at[0], at[1], at[2], at[3]}), RED);
    // And the file holds the picture exactly, every row (its text's edges included).
    int differing = 0;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 360; ++x) {
            const stbi_uc* pixel = read + ((639 - y) * 360 + x) * 4;
            // Differences are summed and checked once, so that a mismatch gives one failure and
            // not up to 230400 of them.
            differing += renderer.PixelAt(x, y) != Pixel{pixel[0], pixel[1], pixel[2], pixel[3]};
        }
    }
    EXPECT_EQ(differing, 0);
    stbi_image_free(read);
}

// An image's picture is kept between draws: one whose pixels changed shows them at the next.
TEST_F(RendererTest, AnImageWhosePixelsChangedIsDrawnAnew) {
    auto texture = engine::Texture::Create(2, 2, engine::TextureFormat::RGBA32, false);
    std::fill(texture->Pixels.data(), texture->Pixels.data() + texture->Pixels.size(), 255);
    AddImage(AddCanvas(0), {0, 0}, {1, 1, 1, 1})->sprite = engine::Sprite::Whole(texture);
    RunFrames(1);
    // One renderer makes both draws. A second one would have no kept picture, and the test would
    // show nothing about renewing it.
    render::Renderer renderer;
    renderer.Draw();
    EXPECT_EQ(renderer.PixelAt(180, 320), WHITE);
    // Clears the red byte of all four texels, turning white into (0, 255, 255). The bytes are
    // written in place, so MarkChanged follows to announce them; no frame runs between the draws.
    for (std::size_t i = 0; i < texture->Pixels.size(); i += 4) {
        texture->Pixels[i] = 0;
    }
    texture->MarkChanged();
    renderer.Draw();
    EXPECT_EQ(renderer.PixelAt(180, 320), (Pixel{0, 255, 255, 255}));
}

// The red image is made first, on the canvas of order 5. By order of creation the blue one would
// cover it, so red at the centre shows that the sorting order decides.
TEST_F(RendererTest, AHigherSortingOrderIsDrawnOverWhateverWasMadeBefore) {
    AddImage(AddCanvas(5), {0, 0}, {1, 0, 0, 1});
    AddImage(AddCanvas(1), {0, 0}, {0, 0, 1, 1});
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    EXPECT_EQ(renderer.PixelAt(180, 320), RED);
}

TEST_F(RendererTest, AFullyTransparentGroupHidesItsContentAndAnInactiveObjectIsNotDrawn) {
    engine::GameObject* canvas = AddCanvas(0);
    engine::GameObject* hidden = Add(canvas, {-80, 0}, {100, 100});
    // The alpha is set on the parent alone; the image and the button with its label below it must
    // vanish with it.
    hidden->AddComponent<engine::CanvasGroup>()->Alpha = 0;
    AddImage(hidden, {0, 0}, {1, 0, 0, 1});
    AddButton(hidden, {0, -150}, "Jogar");
    AddImage(canvas, {80, 0}, {1, 0, 0, 1})->GetGameObject()->SetActive(false);
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    EXPECT_EQ(renderer.PixelAt(100, 320), BACKGROUND);
    EXPECT_EQ(renderer.PixelAt(260, 320), BACKGROUND);
    // The two samples above name the likely culprits; this count takes in the whole screen, so a
    // stray letter or edge of the hidden button fails as well.
    EXPECT_EQ(CountInBox(renderer, 0, 0, 360, 640, BACKGROUND), 360 * 640);
}

TEST_F(RendererTest, ScalesApplyAboutEachPivotToTheWholeSubtree) {
    // A centred 200 x 200 panel at half size, holding an image 80 px right of its centre.
    engine::GameObject* panel = Add(AddCanvas(0), {0, 0}, {200, 200});
    // The scale shrinks the child's offset along with its size: 80 * 0.5 = 40 px from the centre
    // and 100 * 0.5 = 50 px wide.
    panel->GetTransform()->LocalScale = {0.5f, 0.5f, 1};
    AddImage(panel, {80, 0}, {1, 0, 0, 1});
    // Pivot in the lower-left corner: grows up and to the right from there.
    engine::GameObject* corner = Add(AddCanvas(0), {-130, -250}, {40, 40});
    auto* rect = static_cast<engine::RectTransform*>(corner->GetTransform());
    // With the pivot moved, the anchored position places the corner and no longer the centre: (180
    // - 130, 320 - 250) = (50, 70). Doubled from there, 40 becomes 80.
    rect->Pivot = {0, 0};
    rect->LocalScale = {2, 2, 1};
    corner->AddComponent<engine::Image>()->Color = {0, 0, 1, 1};
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    // The image spans 50 px around (180 + 40, 320): x 195..245, y 295..345.
    for (auto [x, y] : {std::pair{196, 320}, {244, 320}, {220, 296}, {220, 344}}) {
        // These points lie just within the four edges, and the next four at least two pixels
        // beyond them, so a rounding of one pixel at an edge is allowed.
        EXPECT_EQ(renderer.PixelAt(x, y), RED) << x << ", " << y;
    }
    for (auto [x, y] : {std::pair{193, 320}, {247, 320}, {220, 293}, {220, 347}}) {
        EXPECT_EQ(renderer.PixelAt(x, y), BACKGROUND) << x << ", " << y;
    }
    // The corner panel covers (50, 70)..(130, 150).
    EXPECT_EQ(renderer.PixelAt(90, 110), BLUE);
    // Scaled about its centre instead, the panel would end at (110, 130) and miss this point, so
    // it tells the two pivots apart.
    EXPECT_EQ(renderer.PixelAt(125, 145), BLUE);
    EXPECT_EQ(renderer.PixelAt(90, 160), BACKGROUND);
}

TEST_F(RendererTest, ButtonsArePaintedExactlyWhereThePointerFindsThem) {
    // A button shrunk as a press leaves it, inside a panel scaled about its corner.
    engine::GameObject* panel = Add(AddCanvas(0), {-40, -60}, {200, 200});
    auto* rect = static_cast<engine::RectTransform*>(panel->GetTransform());
    rect->Pivot = {0, 0};
    rect->LocalScale = {0.75f, 0.75f, 1};
    engine::GameObject* button = Add(panel, {30, 20}, {120, 60});
    // The button has neither an image nor a label: its own panel is what gets painted, and no
    // white letters interrupt the row and column scanned below.
    button->AddComponent<engine::Button>();
    button->GetTransform()->LocalScale = {0.9f, 0.9f, 1};
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    // Along the button's middle row and column, away from its rounded corners.
    const engine::Rect drawn = engine::InterfaceLayout::Current().ScreenRect(*button);
    // The cast drops the fraction, giving the pixel that holds the middle; the scans add 0.5 again
    // to aim at pixel centres.
    const int midX = static_cast<int>(drawn.x + drawn.width / 2);
    const int midY = static_cast<int>(drawn.y + drawn.height / 2);
    int painted = 0;
    // Each pixel of the row must be button-coloured exactly when a pointer at its centre hits the
    // button, so a panel painted one pixel off fails on both sides.
    for (int x = 0; x < 360; ++x) {
        const bool hit =
            engine::EventSystem::Current().RaycastAt(
                {static_cast<float>(x) + 0.5f, static_cast<float>(midY) + 0.5f}) == button;
        EXPECT_EQ(renderer.PixelAt(x, midY) == BUTTON, hit) << "x " << x;
        painted += hit;
    }
    for (int y = 0; y < 640; ++y) {
        const bool hit =
            engine::EventSystem::Current().RaycastAt(
                {static_cast<float>(midX) + 0.5f, static_cast<float>(y) + 0.5f}) == button;
        EXPECT_EQ(renderer.PixelAt(midX, y) == BUTTON, hit) << "y " << y;
    }
    // Without this count the comparison would also hold if the button were neither painted nor hit
    // anywhere.
    EXPECT_EQ(painted, 81) << "120 x 0.75 x 0.9 pixels wide";
}

TEST_F(RendererTest, ATextsOwnSizeSetsItsLettersHeight) {
    engine::GameObject* canvas = AddCanvas(0);
    const auto addText = [&](engine::Vector2 centre, float size) {
        auto* text = Add(canvas, centre, {160, 200})->AddComponent<engine::Text>();
        text->SetText("M");
        text->FontSize = size;
    };
    // A size of 0 stands for the default of 48. The two letters get columns 10..170 and 190..350,
    // which do not overlap, so the heights can be measured apart.
    addText({-90, 0}, 0);
    addText({90, 0}, 96);
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    // The rows holding any white of each letter.
    const auto height = [&](int x0, int x1) {
        // Counts the one-pixel-high strips that hold white. An M is as tall at its stems as a
        // capital gets, so this is the height of the capitals.
        int rows = 0;
        for (int y = 220; y < 420; ++y) {
            rows += CountInBox(renderer, x0, y, x1, y + 1, WHITE) > 0;
        }
        return rows;
    };
    const int usual = height(10, 170);
    const int large = height(190, 350);
    // Guards the comparison after it: with no letters drawn both heights would be 0, and 0 is near
    // 0 * 2.
    EXPECT_GT(usual, 8);
    EXPECT_NEAR(large, usual * 2, usual / 4) << "48 units by default, 96 asked for";
}

TEST_F(RendererTest, ATextSitsInItsRectangleAsItsAlignmentSays) {
    using engine::TextAnchor;
    struct Case {
        TextAnchor alignment;
        int column, row; // 0 left or top, 1 centre, 2 right or bottom
    };
    for (const Case& c : {Case{TextAnchor::UpperLeft, 0, 0}, Case{TextAnchor::MiddleCenter, 1, 1},
                          Case{TextAnchor::LowerRight, 2, 2}, Case{TextAnchor::UpperRight, 2, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        // A scene for each alignment, named after it, because the unloading at the end of the loop
        // goes by name.
        engine::Scene scene = MakeScene("Aligned" + std::to_string(static_cast<int>(c.alignment)));
        engine::GameObject* canvas = scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->SortingOrder = 10;
        // A 300 x 200 rectangle in the middle of the screen: x 30..330, y 220..420 from the top.
        engine::GameObject* object = scene.CreateUiObject("Text", canvas->GetTransform());
        static_cast<engine::RectTransform*>(object->GetTransform())->SizeDelta = {300, 200};
        auto* text = object->AddComponent<engine::Text>();
        text->SetText("Olá");
        text->FontSize = 18; // small enough that the font's own gaps stay within the slack
        text->Alignment = c.alignment;
        RunFrames(1);
        render::Renderer renderer;
        renderer.Draw();
        // The bounds start inside out, at the far sides, so that the first white pixel sets them.
        // If none is found, left stays 360 and right 0, which the assertion after the scan
        // catches.
        int left = 360, right = 0, top = 640, bottom = 0;
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 360; ++x) {
                if (renderer.PixelAt(x, 639 - y) == WHITE) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        ASSERT_LT(left, right) << "no text drawn";
        // The slack is the font's own side bearings and line gap.
        const int gapLeft = left - 30, gapRight = 330 - right;
        // `bottom` is the last row with ink, not the one after it, so letters touching the lower
        // edge give a gap of 1, while at the top they give 0. The same holds for right and left.
        const int gapTop = top - 220, gapBottom = 420 - bottom;
        EXPECT_TRUE(c.column == 0   ? gapLeft < 6
                    : c.column == 2 ? gapRight < 6
                                    : std::abs(gapLeft - gapRight) < 6)
            << gapLeft << " left, " << gapRight << " right";
        EXPECT_TRUE(c.row == 0   ? gapTop < 12
                    : c.row == 2 ? gapBottom < 12
                                 : std::abs(gapTop - gapBottom) < 8)
            << gapTop << " above, " << gapBottom << " below";
        // The old text would otherwise appear in the next alignment's picture and widen its
        // bounds. Unloading is asynchronous, so frames are run before the next scene is made.
        engine::SceneManager::UnloadSceneAsync(scene.GetName());
        RunFrames(2);
    }
}

// What the layout is told of a text is where its letters are drawn: a plain text and a button's
// bold, padded label, measured while the renderer serves its fonts, each line where the
// alignment puts the measured lines.
TEST_F(RendererTest, TheLetteringLiesWhereTheMeasuredLinesArePlaced) {
    using engine::TextAnchor;
    struct Case {
        TextAnchor alignment;
        bool label;
    };
    // Made before the loop, so that it is alive when the frames run and the layout measures with
    // the fonts and not by estimate.
    render::Renderer renderer;
    for (const Case& c : {Case{TextAnchor::UpperLeft, false}, Case{TextAnchor::MiddleCenter, false},
                          Case{TextAnchor::LowerRight, false}, Case{TextAnchor::MiddleCenter, true},
                          Case{TextAnchor::UpperRight, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.alignment)) + (c.label ? " label" : ""));
        // MiddleCenter occurs both as plain text and as a label, so the suffix is needed to keep
        // the scene names apart.
        engine::Scene scene = MakeScene("Measured" + std::to_string(static_cast<int>(c.alignment)) +
                                        (c.label ? "Label" : ""));
        engine::GameObject* canvas = scene.CreateUiObject("Canvas");
        canvas->AddComponent<engine::Canvas>()->SortingOrder = 10;
        engine::GameObject* object = scene.CreateUiObject("Text", canvas->GetTransform());
        auto* rect = static_cast<engine::RectTransform*>(object->GetTransform());
        rect->SizeDelta = {300, 240};
        // Text on an object that is itself a button is treated as its label, hence the bold
        // letters expected below.
        if (c.label) {
            object->AddComponent<engine::Button>();
        }
        auto* text = object->AddComponent<engine::Text>();
        text->SetText("Jogar com os amigos agora");
        text->Alignment = c.alignment;
        RunFrames(1);
        renderer.Draw();
        const engine::TextMetrics::Measured measured =
            engine::InterfaceLayout::Current().Find(*object)->measured;
        // At least two lines are required, or the placing of wrapped lines would go untested; it
        // is an assertion because the sums below rest on it.
        ASSERT_GE(measured.lines.size(), 2u);
        ASSERT_TRUE(measured.fits);
        EXPECT_EQ(measured.bold, c.label);
        renderer.Draw();

        // The box of every pixel that is neither the background nor the button's panel.
        int left = 360, right = -1, bottom = 640, top = -1;
        for (int y = 0; y < 640; ++y) {
            for (int x = 0; x < 360; ++x) {
                const Pixel pixel = renderer.PixelAt(x, y);
                // Smoothed rim pixels count here, unlike in a search for pure white, since the box
                // must hold all of the ink.
                if (pixel != BACKGROUND && pixel != BUTTON) {
                    left = std::min(left, x);
                    // One is added so that right and top are ends, not last pixels: right - left
                    // is then a width that compares directly with the measured size.
                    right = std::max(right, x + 1);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y + 1);
                }
            }
        }
        // Relies on the anchors being numbered in rows of three from the upper left: LowerRight,
        // 8, gives column 2 and row 2, and UpperRight, 2, gives column 2 and row 0.
        const int column = static_cast<int>(c.alignment) % 3;
        const int row = static_cast<int>(c.alignment) / 3;
        const engine::Rect& area = measured.area;
        const float x0 = area.x + (area.width - measured.size.x) * column / 2;
        // y grows upwards, so the free height is taken off the area's top edge. With 240 high and
        // lines of 100, the middle row starts (240 - 100) / 2 = 70 px below the top.
        const float y1 = area.y + area.height - (area.height - measured.size.y) * row / 2;
        const float y0 = y1 - measured.size.y;
        // Inside the measured box, give or take a pixel of rounding, and filling it but for the
        // font's side bearings and the gaps above the capitals and below the last line.
        EXPECT_GE(left, x0 - 1);
        EXPECT_LE(right, x0 + measured.size.x + 1);
        EXPECT_GE(bottom, y0 - 1);
        EXPECT_LE(top, y1 + 1);
        // The lower bounds keep a few stray pixels inside the box from passing; the slack is a
        // share of the font's size in pixels, so it grows with the letters.
        EXPECT_GT(right - left, measured.size.x - 0.2f * measured.fontPx);
        EXPECT_GT(top - bottom, measured.size.y - 0.6f * measured.fontPx);
        engine::SceneManager::UnloadSceneAsync(scene.GetName());
        RunFrames(2);
    }
}

// A window's renderer and a screenshot's overlap: the fonts measure while any renderer lives.
TEST_F(RendererTest, TextsAreMeasuredByTheFontsWhileARendererExistsAndEstimatedAfter) {
    auto* text = Add(AddCanvas(0), {0, 0}, {200, 50})->AddComponent<engine::Text>();
    text->SetText("ab");
    text->FontSize = 20;
    // Measures anew at each call, with the same text, area and scale, so a changed result can come
    // only from which renderers exist.
    const auto measure = [&] { return engine::TextMetrics::Measure(*text, {0, 0, 200, 50}, 1); };
    // Taken before the first renderer is made, as the value the last line must return to.
    const engine::Vector2 estimate = measure().size;
    engine::Vector2 byFont;
    {
        const render::Renderer window;
        byFont = measure().size;
        EXPECT_NE(byFont, estimate);
        { const render::Renderer screenshot; }
        // The inner renderer has come and gone here. Its end must not take the fonts away while
        // the outer one still lives.
        EXPECT_EQ(measure().size, byFont);
    }
    EXPECT_EQ(measure().size, estimate);
}

TEST_F(RendererTest, ObjectsKeptAcrossLoadsAreDrawnOverTheScenes) {
    AddImage(AddCanvas(0), {0, 0}, {0, 0, 1, 1});
    engine::GameObject* kept = AddCanvas(0);
    AddImage(kept, {0, 0}, {1, 0, 0, 1});
    // The kept canvas has order 0 like the other one, so no higher sorting order puts it on top.
    engine::Object::DontDestroyOnLoad(kept);
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    EXPECT_EQ(renderer.PixelAt(180, 320), RED);
}

TEST_F(RendererTest, AMissingFontIsOneErrorLineAndThePictureHasNoText) {
    engine::GameObject* canvas = AddCanvas(0);
    AddButton(canvas, {0, 0}, "Jogar");
    RunFrames(1);
    const auto missing = DataDir() / "absent.ttf";
    // Both font paths are missing and two draws follow, yet one error line is expected: the
    // failure is reported once, not for each font or draw.
    render::Renderer renderer(missing, missing);
    renderer.Draw();
    renderer.Draw();
    // An assertion, since the next line reads the first entry and there must be one.
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find(missing.string()), std::string::npos);
    // The centre of the button is where its label would be, so the plain panel colour here shows
    // that the panel is still painted without the font.
    EXPECT_EQ(renderer.PixelAt(180, 320), BUTTON);
    EXPECT_EQ(CountInBox(renderer, 80, 280, 280, 360, WHITE), 0);
    // A missing font does not make the writing fail: the picture is saved without its letters.
    EXPECT_TRUE(renderer.DrawPng(DataDir() / "no-text.png"));
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "no-text.png"));
}

TEST_F(RendererTest, AnImageWhosePictureFileIsMissingIsAPanelAfterOneErrorLine) {
    // The resources are looked up in the test's own folder, where nothing called Absent has been
    // put.
    engine::Resources::SetRoot(DataDir());
    auto* image = AddImage(AddCanvas(0), {0, 0}, {1, 0, 0, 1});
    image->sprite = engine::Sprite::Whole(engine::Resources::Load<engine::Texture>("Absent"));
    RunFrames(1);
    render::Renderer renderer;
    renderer.Draw();
    // The image keeps its own colour when its picture cannot be had, so the fallback panel is red
    // and not the background.
    EXPECT_EQ(renderer.PixelAt(180, 320), RED);
    ASSERT_EQ(ErrorLines().size(), 1u);
    EXPECT_NE(ErrorLines()[0].find("Absent"), std::string::npos);
}

TEST_F(RendererTest, AFileThatCannotBeWrittenIsAFailureNamingIt) {
    AddCanvas(0);
    render::Renderer renderer;
    // The folder itself is absent, so the file cannot be opened; the last check makes sure that
    // DrawPng did not create the folder to succeed.
    const auto file = DataDir() / "absent" / "screen.png";
    const engine::Status written = renderer.DrawPng(file);
    // The status is false on failure, and the assertion stops the test before Error() is read from
    // a success.
    ASSERT_FALSE(written);
    EXPECT_NE(written.Error().find(file.string()), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

} // namespace
