// The intro video scene's controller: when the clip ends it runs the finish action at once,
// fades the video out over 0.3 seconds and then unloads its own scene.
#pragma once

#include "engine/GameObject.hpp"
#include "engine/Object.hpp"
#include "engine/VideoPlayer.hpp"
#include "framework/core/BaseDataController.hpp"
#include "startup/VinhetaStruct.hpp"

#include <string_view>

class VinhetaController : public BaseDataController<VinhetaStruct> {
public:
    static constexpr std::string_view SCENE_NAME = "Vinheta";
    static constexpr float FADE_SECONDS = 0.3f;

    // Which of the two is active is the scene's own setting; the controller never switches them.
    engine::Ref<engine::GameObject> videoPlayerHorizontal;
    engine::Ref<engine::GameObject> videoPlayerVertical;

    void Initialize(VinhetaStruct vinhetaStruct) override;

private:
    engine::Ref<engine::VideoPlayer> _videoHorizontal;
    engine::Ref<engine::VideoPlayer> _videoVertical;
};
