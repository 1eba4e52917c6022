// The SDL pictures one renderer draws from, made once and kept while draws use them: each
// texture's, by its revision (`engine::Texture::Revision`, renewed whenever its pixels change),
// and facts about its pixels, each found when first asked for (a texture drawn only in the world
// or as a video frame has its facts kept but no picture, since `ScaledCopy` reads its pixels);
// and each text as SDL_ttf renders it, by its content, face, size, outline and colour, in the
// picture's format so that a copy is a plain blend. Every painter takes its pictures from here;
// `Sweep` after a draw lets go of what that draw did not use.
//
// Main thread only. Each use sets the picture's blend, scale, colour and alpha settings it needs:
// painters share the pictures. Not supported: DXT1 textures (no picture), several renderers at
// once (a new renderer lets go of everything made for the last).
#pragma once

#include "render/ScaledCopy.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace render {

class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Lets go of everything when `renderer` is not the one the pictures were made for.
    void Use(SDL_Renderer* renderer);

    // The texture's picture; null for one that is not RGBA32 or has no pixels.
    SDL_Texture* Picture(const engine::Texture& texture);
    // How SDL would scale the picture had it not been told: the scale-quality hint when it was
    // made.
    SDL_ScaleMode MadeScaleMode(const engine::Texture& texture);
    const std::vector<ScaledCopy::RowRun>& Runs(const engine::Texture& texture);
    // Whether no texel of the texture is translucent.
    bool Opaque(const engine::Texture& texture);

    struct TextKey {
        std::string text;
        bool bold;
        int pixelSize;
        int outline;
        std::uint32_t colour; // `Packed`
        auto operator<=>(const TextKey&) const = default;
    };
    struct Lettering {
        SDL_Texture* texture; // null for a text SDL_ttf cannot render
        int width, height;
    };
    // `key.text` in `font` (the face and size the key names), its lines broken only where it
    // breaks them.
    Lettering Text(TTF_Font* font, const TextKey& key);

    // How many pictures and texts are kept.
    std::size_t Size() const { return m_pictures.size() + m_texts.size(); }

    // Lets go of what was not used since the last sweep.
    void Sweep();
    // Lets go of everything, before the renderer goes.
    void Clear();

private:
    struct Entry {
        SDL_Texture* texture;
        SDL_ScaleMode madeScaleMode;
        bool used;
        bool made; // whether `texture` was asked for, which the world's sprites never do
        bool runsFound;
        std::vector<ScaledCopy::RowRun> runs;
        std::optional<bool> opaque;
    };
    struct TextEntry {
        Lettering lettering;
        bool used;
    };

    Entry& Find(const engine::Texture& texture);

    SDL_Renderer* m_renderer = nullptr;
    std::map<std::uint64_t, Entry> m_pictures;
    std::map<TextKey, TextEntry> m_texts;
};

} // namespace render
