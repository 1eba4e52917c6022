// `--screenshots DIR`: one picture of the screen for each scene that loads, each dialog that
// opens or is shown with other content, and each overlay that opens (the kit's menus, the quit
// confirmation), named in order with what it shows: "003-main.png", "004-GenericModal-OPS.png",
// "009-MenuPlay.png". A scene's picture is taken at the end of the frame it loads in, once its
// objects have started, had their first update and been laid out, so that a scene that another
// joins at once (the splash, which the intro covers a frame later) is pictured as itself; a
// dialog's or an overlay's at the end of the frame after it opens. What is still due when the
// run ends is taken then.
//
// Main thread only. A picture that cannot be written is one error line; the run goes on.
#pragma once

#include "app/DialogWatch.hpp"
#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/Runtime.hpp"
#include "render/Renderer.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

class ScreenshotTaker {
public:
    ScreenshotTaker(engine::Runtime& runtime, std::filesystem::path folder);

    // Takes the pictures due by now; all of them when `all`.
    void Take(bool all);

    // What a picture of `what` is called: its number and the name, with nothing in it that a
    // file name should not hold ("OPS!" becomes "OPS", "Sem conexão" "Sem-conexão").
    static std::string FileName(int number, const std::string& what);

private:
    struct Pending {
        engine::Scene scene; // the scene that loaded, or none for a dialog or an overlay
        std::string name;
        int frames; // frame ends to let pass first
    };
    void Watch();

    std::filesystem::path m_folder;
    render::Renderer m_renderer;
    DialogWatch m_dialogs;
    std::vector<engine::Ref<engine::GameObject>> m_overlays;
    std::vector<Pending> m_pending;
    int m_taken = 0;
};

} // namespace app
