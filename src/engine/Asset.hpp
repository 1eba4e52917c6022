// Base of data loaded from the resources folder (design variables, clips, images).
#pragma once

#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    // The last part of the resource path it was loaded from.
    std::string Name;
};

} // namespace engine
