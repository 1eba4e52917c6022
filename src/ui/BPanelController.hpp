// A panel that registers itself in `instance` on its first frame, unless another live panel
// holds it already.
//
// Main thread only.
#pragma once

#include "engine/Component.hpp"
#include "engine/Object.hpp"

class BPanelController : public engine::Component {
public:
    inline static engine::Ref<BPanelController> instance;

protected:
    void Start() override;
};
