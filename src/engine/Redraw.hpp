// Whether anything the screen shows may have changed since its picture was last drawn, so that
// a window draws again only when something visible changed. It combines numbers that grow with
// every change (the interface layout's revision, the hierarchy's structure version, which also
// follows scene loads and unloads, the screen's revision, the newest texture revision, the
// frames in which tweens advanced) with a look at what the layout does not track: each image's
// sprite and colour, each text's alignment, each world sprite's and world text's drawn fields
// and world position and scale, each camera's position, size and depth, each video player's
// clip, picture, opacity and fit, and whether each of them is enabled on an active object.
//
// Main thread only, while its runtime exists; one per picture that is kept (a window's). A
// check costs a few comparisons per watched component. Conservative: any change of the
// hierarchy, any tween, any texture made or changed anywhere counts, visible or not; a value set
// back to what was drawn before the next check counts as none. Not supported: components the
// renderer does not know.
#pragma once

#include "engine/Image.hpp"
#include "engine/Vector.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class Runtime;

class Redraw {
public:
    explicit Redraw(Runtime& runtime) : m_runtime(runtime) {}
    Redraw(const Redraw&) = delete;
    Redraw& operator=(const Redraw&) = delete;

    // Whether the screen may differ from the picture last drawn; true before the first.
    bool Needed();
    // The picture was drawn now: remembers what it shows. Called after the drawing, so that what
    // the drawing itself made (a video's picture decoded) is not taken for a change.
    void Drawn();

private:
    struct Revisions {
        std::uint64_t structure, layout, screen, textures, tweens;
        friend bool operator==(const Revisions&, const Revisions&) = default;
    };
    enum class Kind { Image, Text, SpriteRenderer, TextMesh, Camera, VideoPlayer };
    // What a component shows beyond the layout; each kind fills the fields it has.
    struct Look {
        bool live = false;
        std::shared_ptr<const void> asset; // a sprite or a video clip
        Color color, outline;
        Vector3 position, scale;   // its object's, in the world
        float size = 0, width = 0; // character or orthographic size, or opacity; outline or depth
        long order = 0, frame = 0; // sorting order, alignment or fit; the video's picture
        std::string text;
        friend bool operator==(const Look&, const Look&) = default;
    };
    struct Watched {
        const Component* component;
        Kind kind;
        Look seen;
    };

    Revisions Now();
    void Watch();
    static void Capture(const Watched& watched, Look& look);

    Runtime& m_runtime;
    bool m_drawn = false;
    Revisions m_revisions{};
    std::vector<Watched> m_watched;
    Look m_scratch; // kept, so that a check allocates nothing
};

} // namespace engine
