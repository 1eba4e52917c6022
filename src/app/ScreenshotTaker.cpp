/*
 * Keeps a queue of pictures that are due and writes them as numbered PNG files. A scene that loads
 * queues itself; at the runtime's frame hook Watch adds new dialogs and overlays, then Take writes
 * the pictures whose wait is over and counts the others down. Both callbacks hold the taker
 * itself, so it has to exist as long as they can run.
 */
#include "app/ScreenshotTaker.hpp"

#include "app/OnScreen.hpp"
#include "engine/Log.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace app {

ScreenshotTaker::ScreenshotTaker(engine::Runtime& runtime, std::filesystem::path folder)
    : m_folder(std::move(folder)) {
    engine::SceneManager::SceneLoaded().AddListener(
        [this](engine::Scene scene, engine::LoadSceneMode) {
            m_pending.push_back({scene, scene.GetName(), 0});
        });
    runtime.AddFrameHook([this] {
        Watch();
        Take(false);
    });
}

void ScreenshotTaker::Watch() {
    for (const DialogOnScreen& dialog : m_dialogs.Poll()) {
        const std::string name = dialog.scene.GetName() + "-" + dialog.title;
        // A dialog's scene that has just loaded is one picture, named with the dialog.
        const auto loaded = std::find_if(m_pending.begin(), m_pending.end(),
                                         [&](const Pending& p) { return p.scene == dialog.scene; });
        if (loaded != m_pending.end()) {
            // The entry keeps its wait of 0, so the picture is still taken at this hook.
            loaded->name = name;
        } else {
            m_pending.push_back({{}, name, 1});
        }
    }
    std::vector<engine::Ref<engine::GameObject>> open = OnScreen::Overlays();
    for (const engine::Ref<engine::GameObject>& overlay : open) {
        if (std::find(m_overlays.begin(), m_overlays.end(), overlay) == m_overlays.end()) {
            m_pending.push_back({{}, overlay->GetName(), 1});
        }
    }
    // Replaced whole, so an overlay that closes and opens again counts as new.
    m_overlays = std::move(open);
}

void ScreenshotTaker::Take(bool all) {
    std::erase_if(m_pending, [&](Pending& pending) {
        // A wait of 0 is written now, a wait of 1 is counted down and written at the next hook.
        if (!all && pending.frames-- > 0) {
            return false;
        }
        const std::filesystem::path file = m_folder / FileName(++m_taken, pending.name);
        if (auto written = m_renderer.DrawPng(file); !written) {
            engine::Log::Error("shell: " + written.Error());
        }
        return true;
    });
}

std::string ScreenshotTaker::FileName(int number, const std::string& what) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d-", number);
    std::string name = prefix;
    bool gap = false;
    for (const char c : what) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits and the bytes of accented letters stay; runs of anything else become
        // one dash, none at the ends.
        if (std::isalnum(byte) || byte >= 0x80) {
            // "007-" is four characters, so a longer name already holds part of "what". The dash
            // is written only ahead of a character that stays, hence none at the end.
            if (gap && name.size() > 4) {
                name += '-';
            }
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name + ".png";
}

} // namespace app
