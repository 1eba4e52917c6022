// A warning line that shows for a while and hides itself. The first live box registers itself in
// `instance`, so that any code can show a warning without a reference to the scene.
//
// Main thread only. The text sits on its own object (a child), which is what is shown and
// hidden; the box's own object stays active so that its timer keeps running.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"
#include "engine/Routine.hpp"
#include "platform/kit/LocalizedText.hpp"

class WarningTextBox : public engine::Component {
public:
    inline static engine::Ref<WarningTextBox> instance;

    engine::Ref<kit::LocalizedText> text;

    // Shows the line with id `message` and hides it `time` seconds of game time later. A new
    // call replaces the line and restarts the delay.
    void ShowText(int message, float time);

protected:
    void Awake() override;

private:
    engine::Routine HideAfter(float time);
};
