/*
 * Looks up the video player on each of the two scene objects and gives one shared end-of-clip
 * handler to whichever object is active, so the scene's own setup decides which clip triggers the
 * hand-over.
 */
#include "startup/VinhetaController.hpp"

#include "engine/Tween.hpp"

namespace {

engine::VideoPlayer* PlayerOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->GetComponent<engine::VideoPlayer>() : nullptr;
}

} // namespace

void VinhetaController::Initialize(VinhetaStruct vinhetaStruct) {
    _videoHorizontal = PlayerOf(videoPlayerHorizontal);
    _videoVertical = PlayerOf(videoPlayerVertical);

    auto onClipEnd = [vinhetaStruct](engine::VideoPlayer* player) {
        // This only starts the fade, whose completion unloads the scene; the finish action below
        // does not wait for it.
        engine::FadeTo(*player, 0, FADE_SECONDS).OnComplete([] {
            BaseController::Hide(SCENE_NAME);
        });
        if (vinhetaStruct.OnFinishVinheta) {
            vinhetaStruct.OnFinishVinheta();
        }
    };
    if (videoPlayerHorizontal && videoPlayerHorizontal->ActiveSelf() && _videoHorizontal) {
        _videoHorizontal->LoopPointReached.AddListener(onClipEnd);
    }
    if (videoPlayerVertical && videoPlayerVertical->ActiveSelf() && _videoVertical) {
        _videoVertical->LoopPointReached.AddListener(onClipEnd);
    }
}
