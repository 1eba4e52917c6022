// The pictures every painter draws from: made once for each revision of a texture and for each
// text, content, size and colour, kept while draws use them and let go when a draw did not.
#include "render/TextureCache.hpp"

#include "render/Renderer.hpp"

#include <gtest/gtest.h>

namespace {

// Asks the cache for pictures and texts through a small software renderer, calls Sweep where a
// draw would end, and reads Size to see what is still held. The fixture owns the surface and the
// renderer and binds the cache to that renderer before each test body runs. Whether an entry
// outlives a sweep depends on its being asked for since the sweep before, so the order of the
// calls is what is tested.
class TextureCacheTest : public ::testing::Test {
protected:
    TextureCacheTest()
        : m_surface(SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32)),
          m_renderer(SDL_CreateSoftwareRenderer(m_surface)) {
        m_cache.Use(m_renderer);
    }
    ~TextureCacheTest() override {
        // Must come before the renderer goes: SDL frees a renderer's textures with it, and the
        // cache is destroyed only after this body, when its pictures would already be gone.
        m_cache.Clear();
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
    }

    static std::shared_ptr<engine::Texture> Texture() {
        return engine::Texture::Create(4, 4, engine::TextureFormat::RGBA32, false);
    }

    // Declared before the renderer, which is created from it in the initialiser list.
    SDL_Surface* m_surface;
    SDL_Renderer* m_renderer;
    render::TextureCache m_cache;
};

TEST_F(TextureCacheTest, ATextureIsMadeOncePerRevisionAndLetGoAfterADrawThatDidNotUseIt) {
    const auto shown = Texture();
    const auto dropped = Texture();
    SDL_Texture* first = m_cache.Picture(*shown);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_cache.Picture(*shown), first) << "the same pixels, the same picture";
    m_cache.Picture(*dropped);
    EXPECT_EQ(m_cache.Size(), 2u);
    m_cache.Sweep();
    EXPECT_EQ(m_cache.Size(), 2u) << "both used by the draw that ended";

    m_cache.Picture(*shown);
    m_cache.Sweep();
    EXPECT_EQ(m_cache.Size(), 1u) << "the one the last draw did not use is let go";

    // Changed pixels are a new revision: a new picture, and the old one goes with the next sweep.
    shown->Pixels[0] = 200;
    shown->MarkChanged();
    m_cache.Picture(*shown);
    EXPECT_EQ(m_cache.Size(), 2u);
    m_cache.Sweep();
    // Asked for again between the sweeps so that the new picture survives the second one, leaving
    // a count of 1.
    m_cache.Picture(*shown);
    m_cache.Sweep();
    EXPECT_EQ(m_cache.Size(), 1u);

    EXPECT_EQ(m_cache.Picture(*engine::Texture::Create(4, 4, engine::TextureFormat::DXT1, false)),
              nullptr);
    m_cache.Clear();
    EXPECT_EQ(m_cache.Size(), 0u);
}

TEST_F(TextureCacheTest, ATextIsRenderedOnceForEachContentFaceSizeOutlineAndColour) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(render::Renderer::DEFAULT_BOLD_FONT, 20);
    ASSERT_NE(font, nullptr);
    const render::TextureCache::TextKey key{"Jogar", true, 20, 0, 0xffffffff};
    const render::TextureCache::Lettering first = m_cache.Text(font, key);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_GT(first.width, first.height);
    EXPECT_EQ(m_cache.Text(font, key).texture, first.texture);
    EXPECT_EQ(m_cache.Size(), 1u);
    // Each key differs from the first in one field: the text, the outline or the colour. With the
    // first that makes 4 entries.
    for (const auto& other : {render::TextureCache::TextKey{"Sair", true, 20, 0, 0xffffffff},
                              render::TextureCache::TextKey{"Jogar", true, 20, 2, 0xffffffff},
                              render::TextureCache::TextKey{"Jogar", true, 20, 0, 0xff0000ff}}) {
        EXPECT_NE(m_cache.Text(font, other).texture, first.texture) << other.text;
    }
    EXPECT_EQ(m_cache.Size(), 4u);
    m_cache.Sweep();
    // The first sweep ends the draw that used all four; nothing asks for them in between, so this
    // one drops them.
    m_cache.Sweep();
    EXPECT_EQ(m_cache.Size(), 0u);
    TTF_CloseFont(font);
    TTF_Quit();
}

// A new renderer cannot draw the last one's pictures.
TEST_F(TextureCacheTest, AnotherRendererLetsGoOfEverything) {
    const auto texture = Texture();
    m_cache.Picture(*texture);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    m_cache.Use(renderer);
    EXPECT_EQ(m_cache.Size(), 0u);
    // The cache is emptied and handed back to the fixture's renderer before the local one is
    // destroyed, so it is not left bound to a dead renderer.
    m_cache.Clear();
    m_cache.Use(m_renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

} // namespace
