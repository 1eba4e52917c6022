// Exercises the data store on its first frame: two records of one type, one of another.
#pragma once

#include "engine/Component.hpp"

#include <cstdint>

namespace Vantrel {

class DataTestBehaviour : public engine::Component {
public:
    struct x {
        std::int32_t xx = 0;
    };
    struct y {
        std::int32_t yy = 0;
    };

protected:
    void Start() override;
};

} // namespace Vantrel
