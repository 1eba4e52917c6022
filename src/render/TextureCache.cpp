/*
 * Looks up pictures and pixel facts in two maps, makes what is missing on first request and marks
 * each entry it hands out as used. `Sweep` and `Clear` both go through one pass that destroys
 * textures and erases entries; a sweep spares the marked ones and takes their mark away. `Use` has
 * to come before the lookups of a draw, since new textures are made on the renderer it stored.
 */
#include "render/TextureCache.hpp"

#include <utility>

namespace render {
namespace {

// Lets go of the entries not used since the last call (all of them with `all`).
template <class Map, class TextureOf>
void LetGo(Map& kept, bool all, TextureOf textureOf) {
    // An entry used in this draw survives this sweep unmarked, so it goes at the next one unless a
    // lookup marks it again. `erase` returns the following entry, which keeps the walk valid.
    for (auto entry = kept.begin(); entry != kept.end();) {
        auto& value = entry->second;
        if (value.used && !all) {
            value.used = false;
            ++entry;
            continue;
        }
        if (SDL_Texture* texture = textureOf(value)) {
            SDL_DestroyTexture(texture);
        }
        entry = kept.erase(entry);
    }
}

} // namespace

TextureCache::~TextureCache() {
    Clear();
}

void TextureCache::Use(SDL_Renderer* renderer) {
    // SDL textures belong to the renderer that made them and cannot be drawn by another.
    if (renderer != m_renderer) {
        Clear();
        m_renderer = renderer;
    }
}

TextureCache::Entry& TextureCache::Find(const engine::Texture& texture) {
    // `try_emplace` leaves an entry that is already there untouched; the defaults here only reach
    // a new revision.
    Entry& picture =
        m_pictures
            .try_emplace(texture.Revision(),
                         Entry{nullptr, SDL_ScaleModeNearest, true, false, false, {}, {}})
            .first->second;
    picture.used = true;
    return picture;
}

SDL_Texture* TextureCache::Picture(const engine::Texture& texture) {
    Entry& picture = Find(texture);
    if (picture.made) {
        return picture.texture;
    }
    // Set before the attempt, so a texture that gives no picture is not tried again at every draw.
    picture.made = true;
    if (texture.Format() == engine::TextureFormat::RGBA32 && !texture.Pixels.empty()) {
        // The surface borrows the texture's pixels without copying them, at four bytes a texel;
        // the upload below reads them before the surface is freed.
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<std::uint8_t*>(texture.Pixels.data()), texture.Width, texture.Height, 32,
            texture.Width * 4, SDL_PIXELFORMAT_RGBA32);
        picture.texture = pixels ? SDL_CreateTextureFromSurface(m_renderer, pixels) : nullptr;
        SDL_FreeSurface(pixels);
    }
    // Read straight after creation, before a painter sets a scale mode of its own on the shared
    // picture.
    if (picture.texture) {
        SDL_GetTextureScaleMode(picture.texture, &picture.madeScaleMode);
    }
    return picture.texture;
}

SDL_ScaleMode TextureCache::MadeScaleMode(const engine::Texture& texture) {
    // Makes the picture if need be, as the mode is only known then; without a picture it stays at
    // nearest.
    Picture(texture);
    return Find(texture).madeScaleMode;
}

const std::vector<ScaledCopy::RowRun>& TextureCache::Runs(const engine::Texture& texture) {
    Entry& picture = Find(texture);
    if (!picture.runsFound) {
        picture.runs = ScaledCopy::FindRuns(texture);
        picture.runsFound = true;
    }
    return picture.runs;
}

bool TextureCache::Opaque(const engine::Texture& texture) {
    Entry& picture = Find(texture);
    if (!picture.opaque) {
        picture.opaque = true;
        // Alpha is each texel's fourth byte, at 3, 7, 11 and so on. The scan stops at the first
        // that is not 255, and a texture without pixels counts as opaque.
        for (std::size_t i = 3; i < texture.Pixels.size() && *picture.opaque; i += 4) {
            picture.opaque = texture.Pixels[i] == 255;
        }
    }
    return *picture.opaque;
}

TextureCache::Lettering TextureCache::Text(TTF_Font* font, const TextKey& key) {
    auto found = m_texts.find(key);
    if (found == m_texts.end()) {
        // Red is in the top byte and alpha in the lowest: 0xFF8000C0 gives 255, 128, 0, 192.
        const SDL_Color colour{static_cast<Uint8>(key.colour >> 24),
                               static_cast<Uint8>(key.colour >> 16),
                               static_cast<Uint8>(key.colour >> 8), static_cast<Uint8>(key.colour)};
        // The outline is a setting of the font itself, which others measure and render with, so it
        // goes back to 0 after rendering.
        TTF_SetFontOutline(font, key.outline);
        SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), colour, 0);
        TTF_SetFontOutline(font, 0);
        SDL_Surface* lines =
            rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        SDL_Texture* drawn = lines ? SDL_CreateTextureFromSurface(m_renderer, lines) : nullptr;
        // A failed rendering is kept too, with a null texture and size 0, and is not repeated
        // while the text stays in use.
        found =
            m_texts
                .emplace(key, TextEntry{{drawn, drawn ? lines->w : 0, drawn ? lines->h : 0}, false})
                .first;
        SDL_FreeSurface(lines);
        SDL_FreeSurface(rendered);
    }
    found->second.used = true;
    return found->second.lettering;
}

void TextureCache::Sweep() {
    LetGo(m_pictures, false, [](const Entry& picture) { return picture.texture; });
    LetGo(m_texts, false, [](const TextEntry& text) { return text.lettering.texture; });
}

void TextureCache::Clear() {
    LetGo(m_pictures, true, [](const Entry& picture) { return picture.texture; });
    LetGo(m_texts, true, [](const TextEntry& text) { return text.lettering.texture; });
}

} // namespace render
