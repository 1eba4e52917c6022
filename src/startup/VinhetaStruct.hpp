// The record handed to the intro video scene.
#pragma once

#include <functional>

struct VinhetaStruct {
    // Run once the clip has reached its end; may be empty.
    std::function<void()> OnFinishVinheta;
};
