#include "render/DesktopWindow.hpp"

#include "engine/Input.hpp"
#include "engine/Screen.hpp"
#include "render/Renderer.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace render {
namespace {

// Rounds to the nearest pixel but gives at least 1, so that a tiny scale still leaves a window:
// 2340 at 0.4 gives 936, 1 at 0.3 gives 1.
int Scaled(int pixels, float scale) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(pixels) * scale)));
}

// Call it right after the failure, before another SDL call can replace the message.
std::string SdlError(const char* what) {
    return std::string(what) + ": " + SDL_GetError();
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The desktop's own video drivers, unless SDL_VIDEODRIVER names some: SDL would otherwise fall
// back to one that draws nowhere. Empty when there is no desktop to open a window on.
std::string DesktopDrivers() {
    std::string drivers;
    // With both variables set the result is "x11,wayland", which SDL tries from left to right.
    if (!Environment("DISPLAY").empty()) {
        drivers = "x11";
    }
    if (!Environment("WAYLAND_DISPLAY").empty()) {
        drivers += drivers.empty() ? "wayland" : ",wayland";
    }
    return drivers;
}

// The OpenGL implementation's name when the renderer just made draws through OpenGL on one of
// Mesa's software rasterisers; empty otherwise.
std::string CpuOpenGl(const SDL_RendererInfo& info) {
    if (std::string_view(info.name).rfind("opengl", 0) != 0) {
        return "";
    }
    // The renderer's context is the current one.
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
    const std::string implementation = name ? reinterpret_cast<const char*>(name) : "";
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast"}) {
        if (implementation.find(cpu) != std::string::npos) {
            return implementation;
        }
    }
    return "";
}

} // namespace

struct DesktopWindow::State {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_RendererInfo info{};
    std::string fallback; // why the window draws without acceleration, when SDL had a reason
    bool held = false;

    ~State() {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

engine::Result<std::unique_ptr<DesktopWindow>> DesktopWindow::Open(const std::string& title,
                                                                   std::optional<float> scale) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (Environment("SDL_VIDEODRIVER").empty()) {
        const std::string drivers = DesktopDrivers();
        if (drivers.empty()) {
            return engine::Failure{"cannot open a window: no display (DISPLAY is not set)"};
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return engine::Failure{SdlError("cannot open a window")};
    }
    auto state = std::make_unique<State>();
    const int width = std::max(1, engine::Screen::Width());
    const int height = std::max(1, engine::Screen::Height());
    if (!scale) {
        SDL_Rect usable{};
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0
                    ? FittingScale(width, height, usable.w, usable.h)
                    : 1;
    }
    state->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     Scaled(width, *scale), Scaled(height, *scale), 0);
    if (!state->window) {
        return engine::Failure{SdlError("cannot open a window")};
    }
    // Interface pictures mostly show smaller than their pixels: smooth them rather than drop
    // pixels.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL's software renderer draws on the window's surface, which SDL would otherwise show
    // through an OpenGL texture: without a GPU, Mesa's OpenGL copies it on the CPU at several
    // times the cost of handing the pixels to the display server.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // No vsync: the engine's clock paces the frames, and a present must not wait for the display.
    state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_ACCELERATED);
    if (!state->renderer) {
        state->fallback = std::string("no accelerated renderer: ") + SDL_GetError();
    } else if (const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
               (!chosen || !*chosen) && SDL_GetRendererInfo(state->renderer, &state->info) == 0) {
        // SDL counts OpenGL as accelerated even where Mesa draws it on the CPU (a virtual X
        // display), and there SDL's own software renderer is several times faster; a renderer
        // named by SDL_RENDER_DRIVER is kept.
        if (const std::string cpu = CpuOpenGl(state->info); !cpu.empty()) {
            state->fallback = "SDL's " + std::string(state->info.name) +
                              " renderer would draw on the CPU: " + cpu;
            SDL_DestroyRenderer(state->renderer);
            state->renderer = nullptr;
        }
    }
    if (!state->renderer) {
        state->renderer = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!state->renderer || SDL_GetRendererInfo(state->renderer, &state->info) != 0) {
        return engine::Failure{SdlError("cannot draw into the window")};
    }
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(state), *scale));
}

DesktopWindow::DesktopWindow(std::unique_ptr<State> state, float scale)
    : m_state(std::move(state)), m_scale(scale) {}

// Defined here, where `State` is complete; the header only declares it, and unique_ptr needs the
// whole type to delete it.
DesktopWindow::~DesktopWindow() = default;

// Asks SDL for the size the window has now, which need not be the picture's size times the scale.
int DesktopWindow::Width() const {
    int width = 0;
    SDL_GetWindowSize(m_state->window, &width, nullptr);
    return width;
}

int DesktopWindow::Height() const {
    int height = 0;
    SDL_GetWindowSize(m_state->window, nullptr, &height);
    return height;
}

std::string DesktopWindow::RendererName() const {
    return m_state->info.name;
}

bool DesktopWindow::Accelerated() const {
    return (m_state->info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

const std::string& DesktopWindow::Fallback() const {
    return m_state->fallback;
}

DesktopWindow::Requests DesktopWindow::Poll() {
    using Kind = engine::PointerEvent::Kind;
    Requests requests;
    const int screenHeight = engine::Screen::Height();
    const auto at = [&](int x, int y) { return ToScreen(x, y, m_scale, screenHeight); };
    for (SDL_Event event; SDL_PollEvent(&event);) {
        switch (event.type) {
        case SDL_QUIT:
            requests.close = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                requests.exposed = true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                m_state->held = true;
                engine::Input::QueuePointer(Kind::Down, at(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            // A phone has no hover: only a held pointer moves.
            if (m_state->held) {
                engine::Input::QueuePointer(Kind::Move, at(event.motion.x, event.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_state->held) {
                m_state->held = false;
                engine::Input::QueuePointer(Kind::Up, at(event.button.x, event.button.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            engine::Input::QueueScroll({static_cast<float>(event.wheel.x) * flip,
                                        static_cast<float>(event.wheel.y) * flip});
            break;
        }
        case SDL_KEYDOWN:
            if (event.key.repeat) {
                break;
            }
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                engine::Input::QueueKeyDown(engine::KeyCode::Escape);
                requests.back = true;
            } else if (event.key.keysym.sym == SDLK_r) {
                requests.rotate = true;
            }
            break;
        default:
            break;
        }
    }
    return requests;
}

void DesktopWindow::Draw(Renderer& renderer) {
    const int width = Scaled(std::max(1, engine::Screen::Width()), m_scale);
    const int height = Scaled(std::max(1, engine::Screen::Height()), m_scale);
    if (width != Width() || height != Height()) {
        SDL_SetWindowSize(m_state->window, width, height);
        // Turned, the window would stick out of a desktop it fitted.
        SDL_SetWindowPosition(m_state->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    renderer.Draw(m_state->renderer, m_scale);
}

// At scale 0.5 on a screen 2340 high, window pixel (0, 0) becomes (1, 2339) and (539, 1169)
// becomes (1079, 1). The half pixel keeps the result inside the screen's edges.
engine::Vector2 DesktopWindow::ToScreen(int windowX, int windowY, float scale, int screenHeight) {
    return {(static_cast<float>(windowX) + 0.5f) / scale,
            static_cast<float>(screenHeight) - (static_cast<float>(windowY) + 0.5f) / scale};
}

float DesktopWindow::FittingScale(int screenWidth, int screenHeight, int usableWidth,
                                  int usableHeight) {
    // Sizes of 0 or less would divide by zero or give a useless scale, so they count as full size.
    if (screenWidth <= 0 || screenHeight <= 0 || usableWidth <= 0 || usableHeight <= 0) {
        return 1;
    }
    // The tighter side decides: 1080 x 2340 in a usable 1920 x 1040 gives the least of 1, 1.78 and
    // 0.444, hence a window of 480 x 1040.
    return std::min({1.0f, static_cast<float>(usableWidth) / static_cast<float>(screenWidth),
                     static_cast<float>(usableHeight) / static_cast<float>(screenHeight)});
}

} // namespace render
