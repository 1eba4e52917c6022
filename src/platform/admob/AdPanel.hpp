// The page a rewarded video plays on: it covers the whole screen, over every canvas of the game,
// and stops the pointer from reaching anything below. It shows a picture that moves, the line
// "Vídeo patrocinado", the seconds left until the reward and a close button, which skips the video
// (no reward), and it plays the video's own tune. The ad network opens it when a video starts
// showing and closes it when the video ends, however it ends.
//
// Main thread only. It moves and counts on the engine clock's real (unscaled) time, the time the
// network plays the video on, so a simulated run shows and sounds the same each time. Its texts
// and button keep inside the screen's safe area. Not supported: real ad creatives, a reward
// confirmation before closing.
#pragma once

#include "engine/Component.hpp"
#include "engine/Image.hpp"
#include "engine/Object.hpp"
#include "engine/RectTransform.hpp"
#include "engine/Text.hpp"

#include <functional>
#include <vector>

namespace GoogleMobileAds::Api {

class AdPanel : public engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "RewardedVideo";
    static constexpr const char* SPONSORED_LABEL = "Vídeo patrocinado";
    static constexpr const char* CLOSE_LABEL = "Fechar";
    // The video's tune, an audio clip resource.
    static constexpr const char* TUNE = "Audio/Clips/Ad";
    // Over the game's menus and dialogs.
    static constexpr int SORTING_ORDER = 1000;

    // Builds the panel among the objects kept across scene loads; the video ends at `endsAt`
    // real seconds, and the close button runs `onClose`.
    static AdPanel* Open(double endsAt, std::function<void()> onClose);
    // Removes the panel, and its tune with it, at the end of the frame.
    void Close();

protected:
    void Update() override;

private:
    // Lays the panel out for this moment: the safe area, the picture, the seconds left.
    void Show(double now);

    double m_openedAt = 0;
    double m_endsAt = 0;
    engine::RectTransform* m_content = nullptr;
    engine::Text* m_countdown = nullptr;
    engine::RectTransform* m_glow = nullptr;
    std::vector<engine::Image*> m_gems;
    engine::Image* m_star = nullptr;
};

} // namespace GoogleMobileAds::Api
